#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SRC_STATE_tag;

namespace platform {

class SoundClip;
class SoundFile;

// Inside the runtime only (used by the mixers): not part of its API.
// One playing's way through a clip: decodes on demand, a buffer at a time, into 16-bit
// frames at the output rate, mono for a mono file and stereo otherwise (the first two
// channels of a file with more). Made on the event thread, read on the audio thread.
class SoundReader {
public:
    static constexpr int kOutputRate = 44100;

    // Starts fromMs into the clip. Throws Error when the clip's bytes do not decode.
    SoundReader(std::shared_ptr<const SoundClip> clip, std::int64_t fromMs);
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;
    ~SoundReader();

    int channels() const { return channels_; }
    // Reads up to count frames (channels() samples each, interleaved) into out; fewer only
    // at the end of the sound.
    int read(std::int16_t* out, int count);

private:
    // Up to count frames of the file, at its own rate, cut to this reader's channels.
    int decode(std::int16_t* out, int count);
    int convert(std::int16_t* out, int count);
    // The converter's source: the next block of the file as floating point.
    static long supply(void* self, float** block);

    std::shared_ptr<const SoundClip> clip_;
    std::unique_ptr<SoundFile> file_;
    int channels_;
    std::vector<std::int16_t> fileFrames_;  // a block as the file has it, for narrowing
    // Only when the file's rate is not the output's:
    SRC_STATE_tag* converter_ = nullptr;
    std::vector<std::int16_t> block_;
    std::vector<float> blockIn_;
    std::vector<float> blockOut_;
};

}  // namespace platform
