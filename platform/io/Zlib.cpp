/*
 * Packs and unpacks whole zlib streams in memory. Both methods run the same loop: hand over the
 * next input slice once the last is used up, grow the output when it is full, call zlib, and count
 * what was produced until it reports the end of the stream. Two small owner types start the zlib
 * state and release it on every way out, exceptions included.
 */
#include "platform/io/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/core/Error.h"

namespace platform {
namespace {

// zlib counts in 32-bit units; longer inputs are fed in slices.
constexpr std::size_t sliceLimit = std::numeric_limits<uInt>::max();

class InflateStream {
public:
    InflateStream() {
        if (inflateInit(&stream_) != Z_OK) throw Error("zlib: cannot start inflation");
    }
    // zlib's internal state points back at its z_stream, so a copied stream would not work.
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    ~InflateStream() { inflateEnd(&stream_); }
    z_stream* operator->() { return &stream_; }
    z_stream* get() { return &stream_; }

private:
    // Zeroed, because inflateInit reads the allocator fields, and null there selects zlib's own
    // allocators.
    z_stream stream_{};
};

class DeflateStream {
public:
    explicit DeflateStream(int level) {
        if (deflateInit(&stream_, level) != Z_OK) throw Error("zlib: bad compression level " + std::to_string(level));
    }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
    ~DeflateStream() { deflateEnd(&stream_); }
    z_stream* operator->() { return &stream_; }
    z_stream* get() { return &stream_; }

private:
    z_stream stream_{};
};

}  // namespace

Bytes Zlib::inflate(std::span<const std::uint8_t> input, std::size_t maxOutput) {
    InflateStream stream;
    // 100 input bytes start with 1024 bytes of output, 1000 with 4000. The byte beyond maxOutput
    // lets an oversized stream show itself: produced passes the limit instead of just filling the
    // buffer.
    Bytes output(std::min<std::size_t>(std::max<std::size_t>(input.size() * 4, 1024), maxOutput + 1));
    std::size_t consumed = 0, produced = 0;
    for (;;) {
        if (stream->avail_in == 0 && consumed < input.size()) {
            const std::size_t slice = std::min(input.size() - consumed, sliceLimit);
            stream->next_in = const_cast<Bytef*>(input.data() + consumed);
            stream->avail_in = static_cast<uInt>(slice);
            consumed += slice;
        }
        if (produced == output.size()) output.resize(std::min(output.size() * 2, maxOutput + 1));
        const std::size_t room = std::min(output.size() - produced, sliceLimit);
        stream->next_out = output.data() + produced;
        stream->avail_out = static_cast<uInt>(room);

        // Z_OK, and Z_BUF_ERROR with output full or input left, lead to another round with more
        // room or the next slice.
        const int status = ::inflate(stream.get(), Z_NO_FLUSH);
        produced += room - stream->avail_out;
        // Tested before the end of the stream, so a stream that ends one byte over the limit is
        // refused as well.
        if (produced > maxOutput)
            throw Error("zlib: inflated data exceeds " + std::to_string(maxOutput) + " bytes");
        if (status == Z_STREAM_END) break;
        if (status == Z_NEED_DICT) throw Error("zlib: stream needs a preset dictionary");
        if (status == Z_DATA_ERROR)
            throw Error(std::string("zlib: corrupt data: ") + (stream->msg ? stream->msg : "invalid stream"));
        if (status == Z_MEM_ERROR) throw Error("zlib: out of memory");
        // Z_BUF_ERROR with all input used and room to spare: the stream just stops.
        if (status == Z_BUF_ERROR && stream->avail_in == 0 && consumed == input.size() && stream->avail_out > 0)
            throw Error("zlib: truncated data");
    }
    output.resize(produced);
    return output;
}

Bytes Zlib::deflate(std::span<const std::uint8_t> input, int level) {
    DeflateStream stream(level);
    Bytes output(deflateBound(stream.get(), static_cast<uLong>(std::min(input.size(), sliceLimit))) + 64);
    std::size_t consumed = 0, produced = 0;
    for (;;) {
        if (stream->avail_in == 0 && consumed < input.size()) {
            const std::size_t slice = std::min(input.size() - consumed, sliceLimit);
            stream->next_in = const_cast<Bytef*>(input.data() + consumed);
            stream->avail_in = static_cast<uInt>(slice);
            consumed += slice;
        }
        if (produced == output.size()) output.resize(output.size() * 2);
        const std::size_t room = std::min(output.size() - produced, sliceLimit);
        stream->next_out = output.data() + produced;
        stream->avail_out = static_cast<uInt>(room);
        // A 5-byte input goes in with Z_NO_FLUSH, as avail_in is still 5; the next round finds it
        // 0 and sends Z_FINISH, which is then repeated until Z_STREAM_END. Empty input starts with
        // Z_FINISH and gives a valid empty stream.
        const int flush = consumed == input.size() && stream->avail_in == 0 ? Z_FINISH : Z_NO_FLUSH;
        const int status = ::deflate(stream.get(), flush);
        produced += room - stream->avail_out;
        if (status == Z_STREAM_END) break;
        if (status == Z_STREAM_ERROR) throw Error("zlib: compression failed");
    }
    output.resize(produced);
    return output;
}

}  // namespace platform
