#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Value.h"

namespace platform {

// Inside the runtime only (used by Sound, SoundPlayback, SoundDecoder and the mixers): not part of its API.
// A sound as its file's bytes, checked to decode, with its exact length. Nothing decoded is
// held: each playing decodes its own way through the bytes (SoundReader), so a sound costs
// its file's size however long it runs, and a mono file stays mono.
class SoundClip {
    struct Token {};

public:
    // Throws Error with the reason when the bytes are not a sound that can be played.
    static std::shared_ptr<const SoundClip> fromBytes(Bytes bytes);

    SoundClip(Token, Bytes bytes, int channels, int rate, std::int64_t frames);
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    const Bytes& bytes() const { return bytes_; }
    // The file's channels and rate; its length in frames of that rate.
    int channels() const { return channels_; }
    int rate() const { return rate_; }
    std::int64_t frames() const { return frames_; }
    std::int64_t durationMs() const { return durationMs_; }
    // The file's frame at ms into the sound: at most frames().
    std::int64_t frameAt(std::int64_t ms) const;

private:
    Bytes bytes_;
    int channels_;
    int rate_;
    std::int64_t frames_;
    std::int64_t durationMs_;
};

}  // namespace platform
