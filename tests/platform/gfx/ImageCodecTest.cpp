/*
 * Exercises the picture codec in both directions: pictures are encoded and decoded again, and
 * files in other formats, damaged files and oversized files are given to the decoder. PNG must
 * return identical pixels, while JPEG only has to come close and loses its transparency. Input
 * that cannot be decoded, or that declares more pixels than the budget allows, yields a null
 * picture, so tests assert on the pointer before using it. The budget is shared state, which one
 * test replaces for the rest of its own scope.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PictureBudget.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/ScopedPictureBudget.h"
#include "tests/platform/gfx/PixelRows.h"

namespace platform {
namespace {

using testing::bufferOf;
using testing::channelOf;
using testing::pixelsOf;

// Writes raw samples as a PNG of the given format with libpng itself, to feed the decoder
// files in formats our own encoder does not produce.
Bytes writePng(int width, int height, png_uint_32 format, const void* samples,
               const void* colormap = nullptr, int colormapEntries = 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    image.colormap_entries = png_uint_32(colormapEntries);
    png_alloc_size_t size = 0;
    // libpng is called twice: without a buffer it only reports the size needed, and the second
    // call writes into a buffer of that size. The second call also updates the size to the bytes
    // actually written, hence the resize. The zero arguments keep 16-bit samples as they are and
    // mean tightly packed rows.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples, 0, colormap));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, samples, 0, colormap));
    out.resize(size);
    return out;
}

// Red grows with x and green with y, while blue stays at 0x60. Alpha falls by 17 per diagonal step
// and starts again after 16: 255 at (0, 0), 238 at (1, 0). Width and height must be at least 2,
// because the steps divide by width - 1 and height - 1.
std::shared_ptr<PixelBuffer> gradient(int width, int height, bool transparent) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t alpha = transparent ? std::uint32_t(255 - 17 * ((x + y) % 16)) : 255;
            pixels.push_back((alpha << 24) | std::uint32_t(x * 255 / (width - 1)) << 16 |
                             std::uint32_t(y * 255 / (height - 1)) << 8 | 0x60);
        }
    }
    return bufferOf(width, height, pixels, transparent);
}

TEST(ImageCodecTest, PngRoundTripIsExact) {
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        auto original = gradient(9, 5, transparent);
        if (transparent) {
            // In a 9 x 5 gradient alpha goes no lower than 255 - 17 * 12 = 51, so the extremes are
            // set by hand: a fully clear pixel, and full white at the smallest visible alpha.
            original->setPixel32(0, 0, 0);
            original->setPixel32(1, 0, 0x01FFFFFF);
        }
        Bytes png = ImageCodec::encodePng(*original);
        ASSERT_FALSE(png.empty());
        auto decoded = ImageCodec::decode(png);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->width(), 9);
        EXPECT_EQ(decoded->height(), 5);
        EXPECT_EQ(decoded->transparent(), transparent);
        EXPECT_EQ(pixelsOf(*decoded), pixelsOf(*original));
    }
}

TEST(ImageCodecTest, DecodesOtherPngFormats) {
    const std::uint8_t gray[] = {0x00, 0x80, 0xFF};
    // Pairs of gray and alpha. The middle one is white with alpha 0 and is expected back as plain
    // 0, without its colour.
    const std::uint8_t grayAlpha[] = {0x80, 0xFF, 0xFF, 0x00, 0x40, 0x80};
    // libpng takes these samples as linear light. Only 0 and the maximum are used, as both stay
    // the same when converted to ordinary 8-bit colour.
    const std::uint16_t deep[] = {0xFFFF, 0, 0, 0xFFFF, 0, 0, 0, 0};
    const std::uint8_t palette[] = {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF};
    // Palette entry 0 is red and entry 1 is blue, so the row reads blue, red, blue.
    const std::uint8_t indices[] = {1, 0, 1};
    struct Case {
        const char* name;
        Bytes png;
        bool transparent;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {"gray", writePng(3, 1, PNG_FORMAT_GRAY, gray), false, {0xFF000000, 0xFF808080, 0xFFFFFFFF}},
        {"gray with alpha", writePng(3, 1, PNG_FORMAT_GA, grayAlpha), true, {0xFF808080, 0, 0x80404040}},
        {"16 bits per sample", writePng(2, 1, PNG_FORMAT_LINEAR_RGB_ALPHA, deep), true, {0xFFFF0000, 0}},
        {"palette", writePng(3, 1, PNG_FORMAT_RGB_COLORMAP, indices, palette, 2), false,
         {0xFF0000FF, 0xFFFF0000, 0xFF0000FF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = ImageCodec::decode(c.png);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->transparent(), c.transparent);
        EXPECT_EQ(pixelsOf(*decoded), c.pixels);
    }
}

TEST(ImageCodecTest, JpegRoundTripIsClose) {
    auto original = gradient(32, 16, false);
    Bytes jpeg = ImageCodec::encodeJpeg(*original, 95);
    auto decoded = ImageCodec::decode(jpeg);
    ASSERT_NE(decoded, nullptr);
    EXPECT_FALSE(decoded->transparent());
    ASSERT_EQ(decoded->width(), 32);
    ASSERT_EQ(decoded->height(), 16);
    // Collecting the largest channel difference gives one figure to judge, instead of a failure
    // for each pixel.
    int worst = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            for (int shift : {0, 8, 16}) {
                worst = std::max(worst, std::abs(channelOf(decoded->getPixel32(x, y), shift) -
                                                 channelOf(original->getPixel32(x, y), shift)));
            }
            EXPECT_EQ(decoded->getPixel32(x, y) >> 24, 0xFFu);
        }
    }
    EXPECT_LE(worst, 6);
    EXPECT_LT(ImageCodec::encodeJpeg(*original, 10).size(), jpeg.size());
}

TEST(ImageCodecTest, JpegShowsTransparencyOverBlack) {
    PixelBuffer image(16, 16, true, 0x80FFFFFF);
    // The left half becomes clear and the right half stays white at alpha 128. Over black these
    // turn into 0 and 255 * 128 / 255 = 128. The samples at x = 2 and x = 13 keep away from the
    // border at 8, where compression may blur the two.
    image.fillRect({0, 0, 8, 16}, 0);
    auto decoded = ImageCodec::decode(ImageCodec::encodeJpeg(image, 100));
    ASSERT_NE(decoded, nullptr);
    EXPECT_NEAR(channelOf(decoded->getPixel32(2, 8), 8), 0, 3);
    EXPECT_NEAR(channelOf(decoded->getPixel32(13, 8), 8), 128, 3);
}

TEST(ImageCodecTest, DamagedDataGivesNull) {
    auto source = gradient(16, 16, true);
    Bytes png = ImageCodec::encodePng(*source);
    Bytes jpeg = ImageCodec::encodeJpeg(*source, 80);
    auto cut = [](const Bytes& data, std::size_t size) { return Bytes(data.begin(), data.begin() + long(size)); };
    // Takes its data by value, so the original picture stays intact for the other cases. The
    // position must lie inside the data; XOR with a nonzero value guarantees that the byte really
    // changes.
    auto flipped = [](Bytes data, std::size_t at) {
        data[at] ^= 0x5A;
        return data;
    };
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"png signature only", cut(png, 8)},
        {"png cut in the header", cut(png, 20)},
        {"png cut in the data", cut(png, png.size() / 2)},
        {"png with a damaged data byte", flipped(png, png.size() / 2)},
        {"jpeg signature only", cut(jpeg, 3)},
        {"jpeg cut in the data", cut(jpeg, jpeg.size() / 2)},
        {"jpeg signature and noise", {0xFF, 0xD8, 0xFF, 0x13, 0x37, 0x00, 0x42, 0xFF, 0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageCodec::decode(c.data), nullptr) << c.name;
    }
    // Missing only the end marker, every pixel is there: readers show such files.
    auto endless = ImageCodec::decode(cut(png, png.size() - 12));
    // The 12 bytes cut off are the whole closing chunk: length, type and checksum of four bytes
    // each, with no data between them.
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(pixelsOf(*endless), pixelsOf(*source));
}

// A file that cannot be opened gives empty data rather than an error, so the caller checks for
// that before relying on the contents.
Bytes hostileFixture(const std::string& name) {
    std::ifstream in(std::string(HOSTILE_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ImageCodecTest, PicturesOverTheBudgetAreRefusedByNameBeforeDecoding) {
    // 96 bytes of PNG and a JPEG whose header was patched, both declaring 16384 x 16384
    // (a gigabyte of pixels) with next to nothing behind it.
    for (const char* file : {"one-row-16384.png", "patched-16384.jpg"}) {
        SCOPED_TRACE(file);
        const Bytes data = hostileFixture(file);
        ASSERT_FALSE(data.empty());
        // Reads the declared dimensions without producing a picture, so it still answers for files
        // that decode refuses.
        const auto declared = ImageCodec::size(data);
        ASSERT_TRUE(declared);
        EXPECT_EQ(declared->pixels(), 16384ull * 16384);
        testing::LogCapture log;
        // The second argument is the name under which the refusal is logged.
        EXPECT_EQ(ImageCodec::decode(data, file), nullptr);
        EXPECT_TRUE(log.contains(std::string("[ImageCodec] ") + file + " is refused: 16384 x 16384 pixels"));
    }

    // The budget is a setting: exactly that many pixels pass, one more does not.
    testing::ScopedPictureBudget budget(100, PictureBudget().loaderPixels);
    struct Case {
        int width, height;
        bool decodes;
    } cases[] = {{10, 10, true}, {100, 1, true}, {11, 10, false}, {1, 101, false}};
    // The limit counts pixels, not sides: 100 x 1 passes just as 10 x 10 does, while 11 x 10 makes
    // 110 and 1 x 101 makes 101.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // One pixel larger on each side, because gradient() would divide by zero for a side of 1.
        // The wanted size is then cut out of it.
        const auto source = gradient(c.width + 1, c.height + 1, false);
        PixelBuffer cropped(c.width, c.height, false);
        cropped.copyPixels(*source, cropped.rect(), {0, 0});
        for (const Bytes& data : {ImageCodec::encodePng(cropped), ImageCodec::encodeJpeg(cropped, 90)})
            EXPECT_EQ(ImageCodec::decode(data) != nullptr, c.decodes);
    }
}

TEST(ImageCodecTest, ReleasedImageEncodesToNothing) {
    PixelBuffer image(2, 2);
    // After release the encoders return empty data instead of throwing.
    image.release();
    EXPECT_TRUE(ImageCodec::encodePng(image).empty());
    EXPECT_TRUE(ImageCodec::encodeJpeg(image, 80).empty());
}

}  // namespace
}  // namespace platform
