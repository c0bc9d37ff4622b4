/*
 * Measures a decoded chunk in whole frames, giving its playing time and the byte where playing
 * from a given millisecond starts.
 */
#include "platform/host/SoundClip.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace platform {

SoundClip::SoundClip(Mix_Chunk* chunk, int bytesPerFrame, int rate)
    : chunk_(chunk), bytesPerFrame_(bytesPerFrame), rate_(rate) {
    auto frames = static_cast<double>(chunk_->alen / static_cast<Uint32>(bytesPerFrame_));
    durationMs_ = std::llround(frames * 1000.0 / rate_);
}

SoundClip::~SoundClip() {
    Mix_FreeChunk(chunk_);  // also halts any channel still playing it
}

std::uint32_t SoundClip::byteLength() const {
    return chunk_->alen;
}

std::uint32_t SoundClip::byteOffsetAt(std::int64_t ms) const {
    if (ms <= 0) return 0;
    // At 44100 Hz and 4 bytes a frame, 500 ms is frame 22050, byte 88200. Rounding to a frame
    // before scaling to bytes keeps samples and channels aligned.
    auto frame = static_cast<std::uint64_t>(ms) * static_cast<std::uint64_t>(rate_) / 1000;
    auto offset = frame * static_cast<std::uint64_t>(bytesPerFrame_);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, chunk_->alen));
}

}  // namespace platform
