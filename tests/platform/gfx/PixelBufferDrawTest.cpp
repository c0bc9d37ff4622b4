/*
 * Checks drawing into a PixelBuffer through cairo: where a transform puts each pixel, how scaling
 * samples, and what colour transforms, clips and existing content do to the result. Small images
 * of four distinct colours are drawn onto empty targets and the whole target is compared, so stray
 * pixels show up too. An erasing Drawable tests that opaque targets stay opaque. The last fixture
 * calls the shared fill function directly on a buffer's surface and therefore has to mark the
 * buffer dirty itself.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/CairoPaint.h"
#include "platform/gfx/PixelBuffer.h"
#include "tests/platform/gfx/PixelRows.h"

namespace platform {
namespace {

using testing::bufferOf;
using testing::channelOf;
using testing::pixelsOf;

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// 2 × 2: red green / blue white.
std::shared_ptr<PixelBuffer> quad() { return bufferOf(2, 2, {kRed, kGreen, kBlue, kWhite}); }

void expectChannelsNear(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    for (int shift : {0, 8, 16, 24}) {
        EXPECT_NEAR(channelOf(actual, shift), channelOf(expected, shift), tolerance)
            << std::hex << actual << " vs " << expected;
    }
}

// Each target pixel takes the source pixel under its centre: column 1 samples at 1.5 / 2 = 0.75,
// still in source column 0, and column 2 at 1.25, in column 1.
TEST(PixelBufferDrawTest, NearestScalingRepeatsPixels) {
    PixelBuffer target(4, 4, true, 0);
    target.draw(*quad(), Matrix::scaling(2, 2));
    EXPECT_EQ(pixelsOf(target), (std::vector<std::uint32_t>{kRed, kRed, kGreen, kGreen,      //
                                                            kRed, kRed, kGreen, kGreen,      //
                                                            kBlue, kBlue, kWhite, kWhite,    //
                                                            kBlue, kBlue, kWhite, kWhite}));
}

TEST(PixelBufferDrawTest, SmoothedScalingBlendsNeighboursAndKeepsEdgesSharp) {
    PixelBuffer target(6, 6, true, 0);
    target.draw(*quad(), Matrix::scaling(2, 2).then(Matrix::translation(1, 1)), {}, true);
    // The image's own rectangle is covered fully; the outer pixels sample the edge only.
    EXPECT_EQ(target.getPixel32(1, 1), kRed);
    EXPECT_EQ(target.getPixel32(4, 4), kWhite);
    // Pixel 2 samples 0.75 of the way across: three quarters of the first column.
    expectChannelsNear(target.getPixel32(2, 1), 0xFFBF4000, 2);
    // Both axes mix 3 to 1, so the weights are 9/16 red, 3/16 green, 3/16 blue and 1/16 white. Red
    // sums to 10/16 of 255, or 0x9F, and green and blue to 4/16 each, or 0x40.
    expectChannelsNear(target.getPixel32(2, 2), 0xFF9F4040, 2);
    // Nothing outside the image, even with smoothing.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(target.getPixel32(i, 0), 0u);
        EXPECT_EQ(target.getPixel32(0, i), 0u);
        EXPECT_EQ(target.getPixel32(i, 5), 0u);
        EXPECT_EQ(target.getPixel32(5, i), 0u);
    }
    PixelBuffer nearest(6, 6, true, 0);
    nearest.draw(*quad(), Matrix::scaling(2, 2).then(Matrix::translation(1, 1)), {}, false);
    // The same sample point, 0.75, lies within source column 0, so without smoothing it is plain
    // red.
    EXPECT_EQ(nearest.getPixel32(2, 1), kRed);
    EXPECT_EQ(nearest.getPixel32(2, 2), kRed);
}

// The y axis points down, so a quarter turn takes x,y to -y,x, clockwise on screen. The red
// pixel's centre 0.5,0.5 goes to -0.5,0.5 and, moved by 3,1, to 2.5,1.5, which is pixel 2,1.
// Scaling by 0 makes a matrix without an inverse, which cairo rejects with an error, so that case
// must leave the target untouched.
TEST(PixelBufferDrawTest, TransformPlacesTheImageOnce) {
    struct Case {
        const char* name;
        Matrix transform;
        std::vector<std::uint32_t> expected;  // 4 × 4, 0 where nothing was drawn
    } cases[] = {
        {"translated", Matrix::translation(1, 2),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, kRed, kGreen, 0, 0, kBlue, kWhite, 0}},
        {"rotated a quarter turn", Matrix::rotation(std::numbers::pi / 2).then(Matrix::translation(3, 1)),
         {0, 0, 0, 0, 0, kBlue, kRed, 0, 0, kWhite, kGreen, 0, 0, 0, 0, 0}},
        {"mirrored", Matrix::scaling(-1, 1).then(Matrix::translation(4, 0)),
         {0, 0, kGreen, kRed, 0, 0, kWhite, kBlue, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"partly outside", Matrix::translation(-1, -1), {kWhite, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"flattened to nothing", Matrix::scaling(0, 1), std::vector<std::uint32_t>(16, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer target(4, 4, true, 0);
        target.draw(*quad(), c.transform);
        EXPECT_EQ(pixelsOf(target), c.expected);
    }
}

TEST(PixelBufferDrawTest, ColourTransformApplies) {
    ColorTransform darker;
    darker.redMultiplier = darker.greenMultiplier = darker.blueMultiplier = 0.5;
    ColorTransform fullAlpha;
    // This offset alone would make any pixel opaque, including empty ones. Alpha 0 is expected to
    // stay 0, or the blank parts of an image would turn into a solid box.
    fullAlpha.alphaOffset = 255;
    struct Case {
        const char* name;
        std::uint32_t source;
        ColorTransform color;
        std::uint32_t expected;
    } cases[] = {
        {"tint", 0x80FFFFFF, ColorTransform::tint(0x3366CC), 0x803366CC},
        {"multipliers", kWhite, darker, 0xFF808080},
        {"alpha only", kRed, ColorTransform::alpha(0.5), 0x80FF0000},
        {"alpha above one", 0x40FF0000, ColorTransform::alpha(2), 0x80FF0000},
        {"alpha offset leaves empty pixels empty", 0x00000000, fullAlpha, 0},
        {"nothing at alpha 0", kRed, ColorTransform::alpha(0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The image lands in the middle of three pixels so that both neighbours can reveal a
        // transform applied to more than the image.
        PixelBuffer target(3, 1, true, 0);
        target.draw(*bufferOf(1, 1, {c.source}), Matrix::translation(1, 0), c.color);
        expectChannelsNear(target.getPixel32(1, 0), c.expected, 1);
        // The transform acts on the image's pixels: nothing appears around it.
        EXPECT_EQ(target.getPixel32(0, 0), 0u);
        EXPECT_EQ(target.getPixel32(2, 0), 0u);
    }
}

TEST(PixelBufferDrawTest, ClipLimitsTheDrawing) {
    PixelBuffer target(4, 4, true, 0);
    // The clip is in target coordinates and deliberately runs past the bottom edge: it covers
    // columns 1 and 2 from row 1 down.
    Rect clip{1, 1, 2, 5};
    target.draw(PixelBuffer(4, 4, true, kRed), {}, {}, false, &clip);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(target.getPixel32(x, y), clip.contains(x + 0.5, y + 0.5) ? kRed : 0u) << x << "," << y;
        }
    }
}

TEST(PixelBufferDrawTest, DrawsOverWhatIsThere) {
    PixelBuffer opaque(1, 1, false, kBlue);
    opaque.draw(PixelBuffer(1, 1, true, 0x80FF0000));
    // Red at 0x80 leaves blue 127/255 of its strength, hence 0x7F, and the opaque target keeps
    // full alpha.
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF80007Fu);
}

TEST(PixelBufferDrawTest, DrawsItself) {
    auto row = bufferOf(3, 1, {kRed, kGreen, kBlue});
    // Source and target are the same memory shifted by one pixel. Reading pixels already
    // overwritten would carry red across the whole row; blue moves off the end.
    row->draw(*row, Matrix::translation(1, 0));
    EXPECT_EQ(pixelsOf(*row), (std::vector<std::uint32_t>{kRed, kRed, kGreen}));
}

// A drawable that erases instead of painting over.
class Eraser : public Drawable {
public:
    void drawInto(cairo_t* cr, const ColorTransform&, bool) const override {
        // CLEAR sets colour and alpha to 0 wherever the clip allows, which is the hardest case for
        // a buffer that must have no transparency. The colour transform and smoothing arguments
        // are not used.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
    }
};

TEST(PixelBufferDrawTest, OpaqueBufferStaysOpaqueWhateverIsDrawn) {
    PixelBuffer opaque(2, 1, false, kWhite);
    Rect firstPixel{0, 0, 1, 1};
    opaque.draw(Eraser{}, {}, {}, false, &firstPixel);
    // The erased pixel comes back as opaque black, not empty, and the one outside the clip keeps
    // its white.
    EXPECT_EQ(pixelsOf(opaque), (std::vector<std::uint32_t>{0xFF000000, kWhite}));
}

// The painting step the display renderer shares.
class CairoPaintTest : public ::testing::Test {
protected:
    // Fills a 6 × 1 strip from the two-pixel image and returns its pixels. The image is narrower
    // than the strip, so the rest shows how the pattern continues beyond its edges.
    std::vector<std::uint32_t> fill(const Matrix& placement, bool repeat) {
        PixelBuffer target(6, 1, true, 0);
        CairoContextPtr cr(cairo_create(target.surface()));
        // The path is set here because the fill function takes none: it works on the context's
        // current path.
        cairo_rectangle(cr.get(), 0, 0, 6, 1);
        fillWithSurface(cr.get(), image_->surface(), placement, repeat, false, {});
        // The context is let go before the pixels are read, and the buffer is then told that its
        // surface was changed without going through its own methods.
        cr.reset();
        target.markDirty();
        return pixelsOf(target);
    }
    std::shared_ptr<PixelBuffer> image_ = bufferOf(2, 1, {kRed, kBlue});
};

TEST_F(CairoPaintTest, FillRepeatsOrExtendsTheEdges) {
    EXPECT_EQ(fill({}, true), (std::vector<std::uint32_t>{kRed, kBlue, kRed, kBlue, kRed, kBlue}));
    EXPECT_EQ(fill({}, false), (std::vector<std::uint32_t>{kRed, kBlue, kBlue, kBlue, kBlue, kBlue}));
    // With the image moved right by 1, pixel 0 samples at -0.5, which wraps round to the last
    // column, blue.
    EXPECT_EQ(fill(Matrix::translation(1, 0), true),
              (std::vector<std::uint32_t>{kBlue, kRed, kBlue, kRed, kBlue, kRed}));
    // Doubled in width, the pattern repeats every 4 pixels, so the last two are red again. A width
    // of 0 has no pattern to repeat and paints nothing.
    EXPECT_EQ(fill(Matrix::scaling(2, 1), true), (std::vector<std::uint32_t>{kRed, kRed, kBlue, kBlue, kRed, kRed}));
    EXPECT_EQ(fill(Matrix::scaling(0, 1), true), std::vector<std::uint32_t>(6, 0));
}

TEST_F(CairoPaintTest, ColourTransformedCopyLeavesTheOriginal) {
    auto copy = colorTransformedCopy(image_->surface(), ColorTransform::tint(0x00FF00));
    // cairo may hold back drawing, so a surface has to be flushed before its memory is read.
    cairo_surface_flush(copy.get());
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(copy.get()));
    // The raw words can be compared with ARGB constants because premultiplying changes nothing at
    // full alpha. Both pixels are in the first row, so the stride plays no part.
    EXPECT_EQ(pixels[0], kGreen);
    EXPECT_EQ(pixels[1], kGreen);
    EXPECT_EQ(pixelsOf(*image_), (std::vector<std::uint32_t>{kRed, kBlue}));
}

}  // namespace
}  // namespace platform
