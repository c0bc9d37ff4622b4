/*
 * Decodes a clip piece by piece for one playing. When the file is already at the output rate,
 * read() takes frames straight from decode(); otherwise convert() asks libsamplerate for output,
 * and the library calls supply() back whenever it needs more input, which again comes from
 * decode(). Counts are in frames throughout, so buffer offsets and sizes are multiplied by the
 * channels.
 */
#include "platform/host/SoundReader.h"

#include <samplerate.h>

#include <algorithm>

#include "platform/core/Error.h"
#include "platform/host/SoundClip.h"
#include "platform/host/SoundFile.h"

namespace platform {
namespace {

constexpr int kBlockFrames = 1024;

}  // namespace

SoundReader::SoundReader(std::shared_ptr<const SoundClip> clip, std::int64_t fromMs)
    : clip_(std::move(clip)), file_(std::make_unique<SoundFile>(clip_->bytes())),
      channels_(std::min(file_->channels(), 2)) {
    // Filled only for files with more than two channels; decode() takes its being empty as the
    // sign that no narrowing is needed. Six channels need 6144 samples.
    if (file_->channels() > channels_) fileFrames_.resize(std::size_t(kBlockFrames * file_->channels()));
    if (file_->rate() != kOutputRate) {
        int failure = 0;
        // The converter keeps this pointer for supply(), so a reader must not be copied or moved.
        converter_ = src_callback_new(&SoundReader::supply, SRC_SINC_FASTEST, channels_, &failure, this);
        if (!converter_) throw Error(std::string("cannot convert the sound's rate: ") + src_strerror(failure));
        const auto samples = std::size_t(kBlockFrames * channels_);
        block_.resize(samples);
        blockIn_.resize(samples);
        blockOut_.resize(samples);
    }
    // The start is a frame at the file's rate, and is reached before the converter has pulled any
    // input.
    const std::int64_t start = clip_->frameAt(fromMs);
    if (start > 0 && !file_->seek(start)) {
        // A file that cannot seek is decoded up to the start.
        std::vector<std::int16_t> skipped(std::size_t(kBlockFrames * channels_));
        for (std::int64_t left = start; left > 0;) {
            const int got = decode(skipped.data(), int(std::min<std::int64_t>(left, kBlockFrames)));
            if (got == 0) break;
            left -= got;
        }
    }
}

SoundReader::~SoundReader() {
    if (converter_) src_delete(converter_);
}

int SoundReader::read(std::int16_t* out, int count) {
    if (converter_) return convert(out, count);
    int done = 0;
    // decode() may return less than asked, at most 1024 frames when narrowing, so only 0 counts as
    // the end.
    while (done < count) {
        const int got = decode(out + done * channels_, count - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

int SoundReader::decode(std::int16_t* out, int count) {
    if (fileFrames_.empty()) return int(file_->read(out, count));
    const int wide = file_->channels();
    const int got = int(file_->read(fileFrames_.data(), std::min(count, kBlockFrames)));
    for (int frame = 0; frame < got; ++frame) {
        // The first two samples of each frame are kept: with six channels, frame 1 comes from
        // samples 6 and 7.
        out[2 * frame] = fileFrames_[std::size_t(frame * wide)];
        out[2 * frame + 1] = fileFrames_[std::size_t(frame * wide + 1)];
    }
    return got;
}

int SoundReader::convert(std::int16_t* out, int count) {
    // Output rate over input rate: a 22050 file gives 2.0, two frames out for each one in.
    const double ratio = double(kOutputRate) / file_->rate();
    int done = 0;
    while (done < count) {
        // Limited to a block because blockOut_ holds no more.
        const long got = src_callback_read(converter_, ratio, std::min(count - done, kBlockFrames), blockOut_.data());
        if (got <= 0) break;
        src_float_to_short_array(blockOut_.data(), out + done * channels_, int(got) * channels_);
        done += int(got);
    }
    return done;
}

long SoundReader::supply(void* self, float** block) {
    auto& reader = *static_cast<SoundReader*>(self);
    const int got = reader.decode(reader.block_.data(), kBlockFrames);
    src_short_to_float_array(reader.block_.data(), reader.blockIn_.data(), got * reader.channels_);
    *block = reader.blockIn_.data();
    // Returning 0 tells the converter that the input is over. The block handed out is a member
    // because the library reads it after this returns.
    return got;
}

}  // namespace platform
