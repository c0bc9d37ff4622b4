/*
 * Checks Zlib::deflate and Zlib::inflate against each other and against streams made directly by
 * the zlib library, then feeds inflate damaged, cut and oversized streams. Random input covers
 * data that hardly compresses, long runs cover data that expands enormously.
 */
#include "platform/io/Zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "platform/core/Error.h"

namespace platform {
namespace {

Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

TEST(ZlibTest, RoundTripsAndReadsStreamsOfZlibItself) {
    const std::vector<Bytes> inputs = {
        Bytes{},
        bytesOf("HalvernCharacter"),
        Bytes(3 << 20, 'a'),  // inflates to far more than the first guess of output size
        randomBytes(200000, 1),
    };
    for (const Bytes& input : inputs) {
        SCOPED_TRACE(input.size());
        // Default compression, none at all, and the strongest.
        for (int level : {-1, 0, 9}) {
            const Bytes stream = Zlib::deflate(input, level);
            // Even an empty input needs a 2 byte header and a 4 byte Adler-32 checksum.
            ASSERT_GE(stream.size(), 6u);
            EXPECT_EQ(stream[0] & 0x0F, 8) << "deflate method in the RFC 1950 header";
            EXPECT_EQ(Zlib::inflate(stream), input);
        }
        // compressBound gives the worst case size; compress2 then overwrites size with the real
        // length, to which the buffer is cut.
        uLongf size = compressBound(input.size());
        Bytes theirs(size);
        ASSERT_EQ(compress2(theirs.data(), &size, input.data(), input.size(), 9), Z_OK);
        theirs.resize(size);
        EXPECT_EQ(Zlib::inflate(theirs), input);
    }
}

TEST(ZlibTest, CorruptOrTruncatedDataRaises) {
    const Bytes stream = Zlib::deflate(bytesOf(std::string(5000, 'q') + "tail of the data"));
    Bytes badHeader = stream;
    badHeader[0] = 0x79;  // checksum of the header no longer holds
    Bytes badAdler = stream;
    badAdler.back() ^= 1;
    Bytes badData = randomBytes(300, 2);
    // 0x789C is 31 times 996, so this header passes its check and the error has to come from the
    // random data behind it.
    badData[0] = 0x78;
    badData[1] = 0x9C;
    // Removes the 4 checksum bytes and the last byte of the deflate data.
    const Bytes truncated(stream.begin(), stream.end() - 5);
    const Bytes headerOnly(stream.begin(), stream.begin() + 2);

    for (const Bytes& bad : {Bytes{}, badHeader, badAdler, badData, truncated, headerOnly}) {
        SCOPED_TRACE(bad.size());
        EXPECT_THROW(Zlib::inflate(bad), Error);
    }
}

TEST(ZlibTest, OutputLimitAndTrailingBytes) {
    const Bytes bomb = Zlib::deflate(Bytes(1 << 20, 0));
    EXPECT_THROW(Zlib::inflate(bomb, 1000), Error);
    EXPECT_EQ(Zlib::inflate(bomb, 1 << 20).size(), std::size_t{1} << 20) << "exactly the limit is fine";

    Bytes padded = Zlib::deflate(bytesOf("payload"));
    // Bytes after the end of the stream are ignored and do not raise.
    padded.insert(padded.end(), {0, 0, 0, 0});
    EXPECT_EQ(Zlib::inflate(padded), bytesOf("payload"));
}

}  // namespace
}  // namespace platform
