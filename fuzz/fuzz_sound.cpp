// SoundClip::fromBytes on any bytes: an Error or a clip; a clip's readers, from its start and
// from its middle, give mono or stereo frames at the output rate, no more than its length
// holds, and come to an end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/host/SoundClip.h"
#include "platform/host/SoundReader.h"

namespace {

constexpr int kChunk = 4096;
// Enough to reach the end of what fits in a fuzzer's input, at most 24 s of output.
constexpr std::int64_t kMostRead = std::int64_t(1) << 20;

void readThrough(const std::shared_ptr<const platform::SoundClip>& clip, std::int64_t fromMs) {
    std::unique_ptr<platform::SoundReader> reader;
    try {
        reader = std::make_unique<platform::SoundReader>(clip, fromMs);
    } catch (const platform::Error&) {
        return;
    }
    fuzzing::require(reader->channels() == 1 || reader->channels() == 2, "a reader gives mono or stereo");
    const double ratio = double(platform::SoundReader::kOutputRate) / clip->rate();
    const double most = double(clip->frames() - clip->frameAt(fromMs)) * ratio + 64;
    std::vector<std::int16_t> frames(std::size_t(kChunk) * 2);
    std::int64_t total = 0;
    for (int got; total < kMostRead && (got = reader->read(frames.data(), kChunk)) > 0;) {
        fuzzing::require(got <= kChunk, "a read gives at most what was asked");
        total += got;
        fuzzing::require(double(total) <= most, "a reader gives no more than the sound's length");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    std::shared_ptr<const platform::SoundClip> clip;
    try {
        clip = platform::SoundClip::fromBytes(fuzzing::bytesOf(data, size));
    } catch (const platform::Error&) {
        return 0;
    }
    fuzzing::require(clip->frames() > 0 && clip->rate() > 0 && clip->channels() > 0, "a clip has frames");
    fuzzing::require(clip->durationMs() >= 0 && clip->frameAt(clip->durationMs() + 1) == clip->frames(),
                     "a clip's length in ms ends at its last frame");
    readThrough(clip, 0);
    readThrough(clip, clip->durationMs() / 2);
    return 0;
}
