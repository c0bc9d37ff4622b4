#pragma once

#include <cstdint>

struct Mix_Chunk;

namespace platform {

// Inside the runtime only (used by Sound, SoundPlayback, SoundDecoder and the mixers): not part of its API.
// Decoded audio, ready for the mixer: owns its SDL_mixer chunk.
class SoundClip {
public:
    // Takes ownership of chunk, whose samples are frames of bytesPerFrame at rate Hz.
    SoundClip(Mix_Chunk* chunk, int bytesPerFrame, int rate);
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;
    ~SoundClip();

    std::int64_t durationMs() const { return durationMs_; }
    Mix_Chunk* chunk() const { return chunk_; }
    std::uint32_t byteLength() const;
    // Where playing from ms starts: a frame boundary, at most the length.
    std::uint32_t byteOffsetAt(std::int64_t ms) const;

private:
    Mix_Chunk* chunk_;
    int bytesPerFrame_;
    int rate_;
    std::int64_t durationMs_;
};

}  // namespace platform
