/*
 * Makes a clip by opening its bytes once to test them and note their format, and converts between
 * frames and milliseconds.
 */
#include "platform/host/SoundClip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Error.h"
#include "platform/host/SoundFile.h"

namespace platform {

std::shared_ptr<const SoundClip> SoundClip::fromBytes(Bytes bytes) {
    int channels = 0, rate = 0;
    std::int64_t frames = 0;
    {
        SoundFile file(bytes);
        // A header alone proves little: the first frames must decode too.
        std::vector<std::int16_t> first(std::size_t(file.channels()) * 64);
        if (file.read(first.data(), 64) == 0) throw Error("the sound does not decode");
        channels = file.channels();
        rate = file.rate();
        frames = file.frames();
    }
    // The probing file only borrows the bytes, so its block has to end before they are moved.
    return std::make_shared<const SoundClip>(Token{}, std::move(bytes), channels, rate, frames);
}

// 66150 frames at 44100 give 1500 ms; the cap keeps llround within 64 bits.
SoundClip::SoundClip(Token, Bytes bytes, int channels, int rate, std::int64_t frames)
    : bytes_(std::move(bytes)), channels_(channels), rate_(rate), frames_(frames),
      durationMs_(std::llround(std::min(double(frames) * 1000.0 / rate, 1e18))) {}

std::int64_t SoundClip::frameAt(std::int64_t ms) const {
    if (ms <= 0) return 0;
    // 1000 frames at 44100 round to 23 ms, which maps back to frame 1014, hence the limit.
    return std::min<std::int64_t>(std::llround(double(ms) * rate_ / 1000.0), frames_);
}

}  // namespace platform
