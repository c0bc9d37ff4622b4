#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Value.h"

namespace platform {

// Inside the runtime only (used by SoundClip and SoundReader): not part of its API.
// A sound file held in memory, read through libsndfile (WAV, AIFF, FLAC, Ogg Vorbis and
// Opus, MP3, ...): its format, and its frames as 16-bit samples, in the file's own rate
// and channels. The bytes are only borrowed: they must outlive the file.
class SoundFile {
public:
    // Throws Error with libsndfile's reason when the bytes are not a sound it reads.
    explicit SoundFile(const Bytes& bytes);
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile();

    int channels() const;
    int rate() const;
    // As the file declares it; reading never goes past it.
    std::int64_t frames() const;

    // Moves to a frame of the file (at most frames()); false when the file cannot seek.
    bool seek(std::int64_t frame);
    // Reads up to count frames (channels() samples each, interleaved) into out; fewer at
    // the end of the file or where it stops decoding, 0 after that.
    std::int64_t read(std::int16_t* out, std::int64_t count);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace platform
