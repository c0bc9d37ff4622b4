/*
 * Checks a pixel buffer through its public calls: construction and size limits, single pixels,
 * rectangle fills, copying, colour transforms, cloning, release and painting on first use. Colours
 * go in and come out as unpremultiplied ARGB, while partly transparent pixels lose colour
 * precision in between, so expected values allow for that rounding or use colours that survive it.
 * Many tests run a table of cases, each on a fresh buffer, and compare every pixel, so that a
 * write outside the wanted area shows as well as a missing one. The last tests cover state beyond
 * the pixels: ids, versions, pending painting and direct access to the cairo surface.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <functional>

#include "platform/core/Error.h"
#include "platform/gfx/PixelBuffer.h"
#include "tests/platform/gfx/PixelRows.h"

namespace platform {
namespace {

using testing::bufferOf;
using testing::channelOf;
using testing::pixelsOf;

TEST(PixelBufferTest, FillsOnConstruction) {
    EXPECT_EQ(PixelBuffer(2, 2).getPixel32(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelBuffer(2, 2, true, 0x80FF0000).getPixel32(0, 0), 0x80FF0000u);
    // With alpha 0 nothing of the colour is kept, so 0x00FF0000 reads back as 0.
    EXPECT_EQ(PixelBuffer(2, 2, true, 0x00FF0000).getPixel32(0, 0), 0u);
    // An opaque buffer takes the colour and ignores the alpha given with it: 0x00123456 reads as
    // 0xFF123456, and getPixel leaves the alpha byte out.
    PixelBuffer opaque(3, 1, false, 0x00123456);
    EXPECT_FALSE(opaque.transparent());
    EXPECT_EQ(opaque.getPixel32(2, 0), 0xFF123456u);
    EXPECT_EQ(opaque.getPixel(2, 0), 0x123456u);
    EXPECT_EQ(opaque.rect(), (Rect{0, 0, 3, 1}));
}

TEST(PixelBufferTest, RefusesImpossibleSizes) {
    // Each side is tried alone at zero, below zero and one past the limit, with the other side
    // valid, so a check missing for one side is noticed. 16384 itself is still accepted.
    for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-1, 5}, {16385, 1}, {1, 16385}}) {
        EXPECT_THROW(PixelBuffer(w, h), Error) << w << "x" << h;
    }
    EXPECT_EQ(PixelBuffer(16384, 1).width(), 16384);
}

TEST(PixelBufferTest, PixelsRoundTripThroughPremultiplication) {
    // One buffer serves all rounds because setPixel32 replaces the pixel; nothing of the previous
    // colour may shine through.
    PixelBuffer buffer(1, 1, true, 0);
    for (std::uint32_t alpha : {255u, 254u, 200u, 128u, 77u, 16u, 1u}) {
        for (std::uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x123456u, 0xFE0180u, 0x7F7F7Fu}) {
            std::uint32_t argb = (alpha << 24) | rgb;
            buffer.setPixel32(0, 0, argb);
            std::uint32_t back = buffer.getPixel32(0, 0);
            SCOPED_TRACE(::testing::Message() << std::hex << argb << " -> " << back);
            // Alpha is compared exactly, as only the colour channels are scaled. ASSERT stops here
            // because the tolerance below is worked out from this alpha.
            ASSERT_EQ(back >> 24, alpha);
            // Premultiplying keeps about alpha levels per channel; the error is at most
            // half a level of those.
            int tolerance = alpha == 255 ? 0 : int(std::ceil(127.5 / alpha));
            // Shifts 0, 8 and 16 pick blue, green and red. For alpha 77 the tolerance is
            // ceil(1.66) = 2; for alpha 1 it is 128, since a premultiplied channel can then only
            // be 0 or 1 and reads back as 0 or 255.
            for (int shift : {0, 8, 16}) {
                EXPECT_NEAR(channelOf(back, shift), channelOf(argb, shift), tolerance);
            }
            // What is read back is stored unchanged.
            buffer.setPixel32(0, 0, back);
            // Without this, pixels that are read and written back repeatedly would drift a little
            // further from their colour each time.
            EXPECT_EQ(buffer.getPixel32(0, 0), back);
        }
    }
    buffer.setPixel32(0, 0, 0x00ABCDEF);
    EXPECT_EQ(buffer.getPixel32(0, 0), 0u) << "no colour survives in a fully transparent pixel";
}

TEST(PixelBufferTest, OpaqueBufferForcesAlpha) {
    PixelBuffer opaque(2, 1, false, 0xFF000000);
    // The alpha must be replaced before any premultiplying: scaled by its own alpha of 0, this
    // colour would end as black instead of 0xFFABCDEF. The fill below has the same rule with alpha
    // 0x10.
    opaque.setPixel32(0, 0, 0x00ABCDEF);
    opaque.fillRect({1, 0, 1, 1}, 0x10102030);
    EXPECT_EQ(pixelsOf(opaque), (std::vector<std::uint32_t>{0xFFABCDEF, 0xFF102030}));
}

TEST(PixelBufferTest, IgnoresPixelsOutside) {
    PixelBuffer buffer(2, 2, true, 0xFF00FF00);
    // One step beyond each of the four edges; 2 is the first coordinate outside a side of 2.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        buffer.setPixel32(x, y, 0xFFFF0000);
        EXPECT_EQ(buffer.getPixel32(x, y), 0u);
    }
    // A missing range check could let x = 2 in row 0 land on the first pixel of row 1, so all four
    // pixels are checked, not just the reads outside.
    EXPECT_EQ(pixelsOf(buffer), std::vector<std::uint32_t>(4, 0xFF00FF00));
}

TEST(PixelBufferTest, FillRectReplacesClippedPixels) {
    // The expected box is written out by hand for each area. In the last case x runs from 0.4 to
    // 2.6 and holds the centres 0.5, 1.5 and 2.5, so columns 0 to 2 are filled; y runs from 1.4 to
    // 2.6 and holds 1.5 and 2.5, so rows 1 and 2. Cases that fill nothing use 0, 0, 0, 0, which no
    // pixel lies inside.
    struct Case {
        Rect area;
        int left, top, right, bottom;  // expected filled pixels, right and bottom exclusive
    } cases[] = {
        {{1, 1, 2, 2}, 1, 1, 3, 3},
        {{-2, -2, 3, 3}, 0, 0, 1, 1},
        {{3, 2, 10, 10}, 3, 2, 4, 4},
        {{-10, -10, 30, 30}, 0, 0, 4, 4},
        {{5, 5, 2, 2}, 0, 0, 0, 0},
        {{1, 1, 0, 3}, 0, 0, 0, 0},
        // A pixel belongs to the area when its centre does.
        {{0.6, 0, 1, 1}, 1, 0, 2, 1},
        {{0, 0, 0.4, 4}, 0, 0, 0, 0},
        {{0.4, 1.4, 2.2, 1.2}, 0, 1, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.area.x << "," << c.area.y << " " << c.area.width << "x"
                                          << c.area.height);
        PixelBuffer buffer(4, 4, true, 0xFF0000FF);
        // Replaced, not blended: a half-transparent colour stays half transparent.
        buffer.fillRect(c.area, 0x80FF0000);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                EXPECT_EQ(buffer.getPixel32(x, y), inside ? 0x80FF0000u : 0xFF0000FFu) << x << "," << y;
            }
        }
    }
}

// A 4 × 4 source whose pixels tell where they came from: 0xFF00xxyy.
std::shared_ptr<PixelBuffer> numberedSource() {
    // Filled row by row, so the pixel at x = 2, y = 3 is 0xFF000203. All are opaque and therefore
    // read back exactly.
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            pixels.push_back(0xFF000000 | (x << 8) | y);
        }
    }
    return bufferOf(4, 4, pixels);
}

TEST(PixelBufferTest, CopyPixelsClipsToBothBuffers) {
    // White cannot be mistaken for a copied pixel, because the source's green and blue bytes are
    // at most 3.
    constexpr std::uint32_t kUntouched = 0xFFFFFFFF;
    struct Case {
        const char* name;
        Rect area;
        // Where the top left corner of the area lands, even if that corner is outside the source.
        // An area starting at -1,-1 and sent to 0,0 puts source pixel 0,0 on 1,1, so row 0 and
        // column 0 stay untouched.
        Point destination;
        // Source pixel landing on destination x,y: x - shiftX, y - shiftY, when it lies in
        // the area clipped to the source.
        int shiftX, shiftY;
    } cases[] = {
        {"whole", {0, 0, 4, 4}, {0, 0}, 0, 0},
        {"moved", {0, 0, 4, 4}, {1, 2}, 1, 2},
        {"part", {1, 1, 2, 2}, {0, 0}, -1, -1},
        {"negative destination", {0, 0, 4, 4}, {-1, -2}, -1, -2},
        {"area beyond the source", {2, 2, 5, 5}, {0, 0}, -2, -2},
        {"area starting before the source", {-1, -1, 3, 3}, {0, 0}, 1, 1},
        {"destination past the end", {0, 0, 4, 4}, {3, 3}, 3, 3},
        {"nowhere", {0, 0, 4, 4}, {4, 0}, 4, 0},
    };
    auto source = numberedSource();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer destination(4, 4, true, kUntouched);
        destination.copyPixels(*source, c.area, c.destination);
        // The expected area is worked out apart from copyPixels; clipping to the destination comes
        // from looping over its pixels only.
        Rect inSource = c.area.intersection(source->rect());
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                int sx = x - c.shiftX;
                int sy = y - c.shiftY;
                // Pixel centres are tested because they never fall on the edge of a whole-numbered
                // rectangle, so the answer does not depend on which edges count as inside.
                bool copied = inSource.contains(sx + 0.5, sy + 0.5);
                EXPECT_EQ(destination.getPixel32(x, y), copied ? source->getPixel32(sx, sy) : kUntouched)
                    << x << "," << y;
            }
        }
    }
}

TEST(PixelBufferTest, CopyPixelsReplacesOrMerges) {
    // One pixel for each kind of blending: half transparent, fully transparent and opaque.
    auto source = bufferOf(3, 1, {0x800000FF, 0x00000000, 0xFF00FF00});
    struct Case {
        const char* name;
        bool transparentDestination;
        bool merge;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"replace", true, false, {0x800000FF, 0x00000000, 0xFF00FF00}},
        // Half blue over red: premultiplied 0x80 blue plus red kept at 127/255.
        {"merge", true, true, {0xFF7F0080, 0xFFFF0000, 0xFF00FF00}},
        {"replace into opaque keeps the colour, opaque", false, false, {0xFF0000FF, 0xFF000000, 0xFF00FF00}},
        {"merge into opaque", false, true, {0xFF7F0080, 0xFFFF0000, 0xFF00FF00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The red background tells merging from replacing: under the fully transparent source
        // pixel it stays when merged. Replaced, that pixel becomes 0, or black in an opaque
        // buffer, as it has no colour left to keep.
        PixelBuffer destination(3, 1, c.transparentDestination, 0xFFFF0000);
        destination.copyPixels(*source, source->rect(), {0, 0}, c.merge);
        EXPECT_EQ(pixelsOf(destination), c.expected);
    }

    // Here the destination is half transparent too: 128 + 128 * 127 / 255 is about 192, or 0xC0.
    PixelBuffer halfRed(1, 1, true, 0x80FF0000);
    halfRed.copyPixels(*source, {0, 0, 1, 1}, {0, 0}, true);
    EXPECT_EQ(halfRed.getPixel32(0, 0) >> 24, 0xC0u) << "alpha 0x80 over 0x80";
}

TEST(PixelBufferTest, CopyPixelsWithinOneBufferOverlaps) {
    auto row = bufferOf(4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    // Moving right over itself, a plain copy from left to right would read pixels it had just
    // overwritten and leave 0xFF000001 everywhere.
    row->copyPixels(*row, {0, 0, 3, 1}, {1, 0});
    EXPECT_EQ(pixelsOf(*row), (std::vector<std::uint32_t>{0xFF000001, 0xFF000001, 0xFF000002, 0xFF000003}));
    // The opposite direction, this time merged. The pixels are opaque, so merging must give the
    // same as replacing.
    row->copyPixels(*row, {1, 0, 3, 1}, {0, 0}, true);
    EXPECT_EQ(pixelsOf(*row), (std::vector<std::uint32_t>{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000003}));
}

TEST(PixelBufferTest, ColorTransformChangesOnlyTheArea) {
    // The tint turns red into green and the multiplier halves alpha, 255 * 0.5 rounded to 0x80.
    ColorTransform t = ColorTransform::tint(0x00FF00);
    t.alphaMultiplier = 0.5;
    auto transparent = bufferOf(2, 1, {0xFFFF0000, 0xFFFF0000});
    // The area reaches far past the buffer and is clipped to the second pixel; the first must keep
    // its red.
    transparent->colorTransform({1, 0, 5, 5}, t);
    EXPECT_EQ(pixelsOf(*transparent), (std::vector<std::uint32_t>{0xFFFF0000, 0x8000FF00}));

    // In an opaque buffer the halved alpha has no effect, only the colour changes.
    auto opaque = bufferOf(2, 1, {0xFFFF0000, 0xFFFF0000}, false);
    opaque->colorTransform({0, 0, 1, 1}, t);
    EXPECT_EQ(pixelsOf(*opaque), (std::vector<std::uint32_t>{0xFF00FF00, 0xFFFF0000}));
}

TEST(PixelBufferTest, CloneIsIndependent) {
    // Being opaque, the buffer stores the first pixel as 0xFF112233, which is what the last check
    // expects to find after the copy was changed.
    auto original = bufferOf(2, 1, {0x80112233, 0xFF445566}, false);
    auto copy = original->clone();
    EXPECT_EQ(pixelsOf(*copy), pixelsOf(*original));
    EXPECT_FALSE(copy->transparent());
    copy->setPixel32(0, 0, 0xFF000000);
    EXPECT_EQ(original->getPixel32(0, 0), 0xFF112233u);
}

TEST(PixelBufferTest, BufferForOverwritingWorksAsAnyOnceWritten) {
    EXPECT_THROW(PixelBuffer::forOverwrite(0, 4), Error);
    EXPECT_THROW(PixelBuffer::forOverwrite(4, 16385), Error);
    auto written = PixelBuffer::forOverwrite(3, 2);
    // The whole buffer is written before anything reads it; the test assumes nothing about its
    // contents until then.
    written->fillRect(written->rect(), 0x80FF0000);
    // The target starts fully transparent, so drawing over it must reproduce the half-transparent
    // red exactly.
    PixelBuffer target(3, 2, true, 0);
    target.draw(*written);
    EXPECT_EQ(pixelsOf(target), pixelsOf(*written));
    EXPECT_EQ(written->getPixel32(2, 1), 0x80FF0000u);
    // Each buffer is named apart from every other, even one made after it is gone.
    const auto id = written->id();
    // The first buffer is gone before the next is made, so the new one may get the same memory. An
    // id taken from the address could then repeat.
    written.reset();
    EXPECT_NE(PixelBuffer::forOverwrite(3, 2)->id(), id);
    EXPECT_NE(target.clone()->id(), target.id());
}

TEST(PixelBufferTest, ReleasedBufferDoesNothing) {
    PixelBuffer buffer(2, 2, true, 0xFFFF0000);
    // Opaque white by default, so the check at the end notices if the released buffer changed it
    // in any way.
    auto other = std::make_shared<PixelBuffer>(2, 2);
    buffer.release();
    EXPECT_TRUE(buffer.released());
    EXPECT_EQ(buffer.width(), 0);
    EXPECT_EQ(buffer.height(), 0);
    EXPECT_EQ(buffer.getPixel32(0, 0), 0u);
    // None of these calls may throw or crash, and a second release is allowed.
    buffer.setPixel32(0, 0, 1);
    buffer.fillRect({0, 0, 2, 2}, 1);
    buffer.copyPixels(*other, other->rect(), {0, 0});
    buffer.draw(*other);
    buffer.colorTransform({0, 0, 2, 2}, ColorTransform::tint(0));
    buffer.markDirty();
    buffer.release();
    EXPECT_EQ(buffer.clone(), nullptr);
    // Nor does it give anything when used as a source.
    other->copyPixels(buffer, {0, 0, 2, 2}, {0, 0});
    other->draw(buffer);
    EXPECT_EQ(other->getPixel32(1, 1), 0xFFFFFFFFu);
}

// Every way to the pixels of a buffer painted on first use paints them first, once, and
// finds them as if painted from the start: painting is no write. Released unused, it
// never paints.
TEST(PixelBufferTest, PaintedOnFirstUseWhicheverWayThePixelsAreReached) {
    // Each use is one way to reach the pixels; writes says whether that use itself raises the
    // version by one.
    struct Use {
        const char* name;
        std::function<void(PixelBuffer&)> use;
        bool writes;
    } uses[] = {
        {"read", [](PixelBuffer& b) { b.getPixel32(2, 1); }, false},
        {"written", [](PixelBuffer& b) { b.setPixel32(2, 1, 0xFF0000FF); }, true},
        {"drawn", [](PixelBuffer& b) { PixelBuffer(3, 2).draw(b); }, false},
        {"copied", [](PixelBuffer& b) { PixelBuffer(3, 2).copyPixels(b, b.rect(), {0, 0}); }, false},
        {"cloned", [](PixelBuffer& b) { b.clone(); }, false},
        {"its surface", [](PixelBuffer& b) { b.surface(); }, false},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.name);
        // Declared before the buffer, so the counter outlives the painter that holds a reference
        // to it.
        int paints = 0;
        auto buffer = PixelBuffer::paintedOnFirstUse(3, 2, true, false, [&paints](PixelBuffer& out) {
            ++paints;
            out.fillRect({0, 0, 2, 2}, 0xFF00FF00);
        });
        EXPECT_TRUE(buffer->paintPending());
        EXPECT_FALSE(buffer->released());
        EXPECT_EQ(buffer->rect(), (Rect{0, 0, 3, 2}));
        // Taken while painting is still pending. The painter calls fillRect, which would count as
        // a write elsewhere, yet only the use itself may move the version.
        const auto version = buffer->version();
        u.use(*buffer);
        EXPECT_EQ(paints, 1);
        EXPECT_FALSE(buffer->paintPending());
        EXPECT_EQ(buffer->version(), version + (u.writes ? 1 : 0));
        EXPECT_EQ(buffer->getPixel32(0, 1), 0xFF00FF00u);
        EXPECT_EQ(buffer->getPixel32(2, 0), 0u);  // cleared where the painting left it
        EXPECT_EQ(paints, 1);
    }
    int paints = 0;
    auto unused = PixelBuffer::paintedOnFirstUse(3, 2, true, true, [&paints](PixelBuffer&) { ++paints; });
    // Releasing drops the pending painting, so the read below finds 0 and does not start it.
    unused->release();
    EXPECT_TRUE(unused->released());
    EXPECT_EQ(unused->getPixel32(0, 0), 0u);
    EXPECT_EQ(paints, 0);
}

TEST(PixelBufferTest, MarkDirtyKeepsOpaqueBuffersOpaque) {
    PixelBuffer opaque(1, 1, false, 0xFF000000);
    // Cairo asks for a flush before its pixel memory is touched directly. The value then stored
    // has alpha 0, which markDirty must put back to 0xFF while keeping the red of 0x40.
    cairo_surface_flush(opaque.surface());
    *reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(opaque.surface())) = 0x00400000;
    opaque.markDirty();
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF400000u);
}

}  // namespace
}  // namespace platform
