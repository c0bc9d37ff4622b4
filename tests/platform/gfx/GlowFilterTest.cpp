/*
 * Checks the glow filter against alphas worked out by hand. Content goes into a PixelBuffer, apply
 * returns an image with an offset, and single pixels of that image are compared with box-blur
 * weights multiplied per axis. The fixture shares one white dot and one set of filter settings,
 * which each test adjusts before it calls apply. The remaining tests build their own content to
 * cover reach, passes, inner glow at the edges, compositing and released buffers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/GlowFilter.h"
#include "platform/gfx/PixelBuffer.h"
#include "tests/platform/gfx/PixelRows.h"

namespace platform {
namespace {

using testing::channelOf;

// Reach is half the blur times the number of passes, rounded up once at the end: blur 2.5 over 3
// passes gives 3.75, so 4, where rounding each pass would give 6. A blur of 1 spreads nothing, so
// it gives 0 even for 3 passes, and so does quality 0.
TEST(GlowFilterTest, ReachIsTheBlurRadiusOverAllPasses) {
    struct Case {
        double blurX, blurY;
        int quality;
        Point reach;
    } cases[] = {
        {6, 6, 1, {3, 3}}, {4, 2, 2, {4, 2}}, {5, 5, 1, {3, 3}}, {2.5, 3, 3, {4, 5}},
        {0, 8, 1, {0, 4}}, {1, 1, 3, {0, 0}}, {6, 6, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        GlowFilter glow;
        glow.blurX = c.blurX;
        glow.blurY = c.blurY;
        glow.quality = c.quality;
        EXPECT_EQ(glow.reach(), c.reach) << c.blurX << "x" << c.blurY << " q" << c.quality;
    }
}

// A white dot in the middle of a transparent 3 × 3 buffer, glowing green.
class GlowOnDotTest : public ::testing::Test {
protected:
    // Quality stays at its default. The tests expect a margin of 2 pixels, which is what blur 4
    // gives for a single pass.
    GlowOnDotTest() {
        dot_.setPixel32(1, 1, 0xFFFFFFFF);
        glow_.color = 0x00FF00;
        glow_.blurX = glow_.blurY = 4;
        glow_.strength = 1;
    }
    // The box of width 4 weighs the centre and its two neighbours fully and the next
    // pixels by half: 1/4 or 1/8 of the dot's alpha per axis.
    static double weight(int distance) { return distance <= 1 ? 0.25 : distance == 2 ? 0.125 : 0; }
    // The blur is separable, so the alpha is the product of both axis weights. Right beside the
    // dot that is 1/16 of 255, about 16, and two pixels off on both axes 1/64, about 4. Strength
    // multiplies the result, which is capped at full alpha.
    static int glowAlpha(int dx, int dy, double strength = 1) {
        return int(std::lround(std::min(1.0, weight(std::abs(dx)) * weight(std::abs(dy)) * strength) * 255));
    }

    PixelBuffer dot_{3, 3, true, 0};
    GlowFilter glow_;
};

TEST_F(GlowOnDotTest, OuterGlowGrowsAroundTheContent) {
    for (double strength : {1.0, 2.0}) {
        SCOPED_TRACE(strength);
        glow_.strength = strength;
        GlowFilter::Result result = glow_.apply(dot_);
        ASSERT_NE(result.image, nullptr);
        EXPECT_EQ(result.image->width(), 3 + 2 * 2);
        EXPECT_EQ(result.image->height(), 3 + 2 * 2);
        // The offset places the result relative to the content's top left corner, so growing by 2
        // on each side makes it negative.
        EXPECT_EQ(result.offset, (Point{-2, -2}));
        // The dot sits at 3,3 of the result, drawn over its glow.
        EXPECT_EQ(result.image->getPixel32(3, 3), 0xFFFFFFFFu);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                if (x == 3 && y == 3) {
                    continue;
                }
                std::uint32_t pixel = result.image->getPixel32(x, y);
                int expected = glowAlpha(x - 3, y - 3, strength);
                // One level of tolerance allows for rounding to eight bits along the way.
                EXPECT_NEAR(int(pixel >> 24), expected, 1) << x << "," << y;
                // A pixel with alpha 0 keeps no colour, so the glow colour can be compared only
                // where some glow is expected.
                if (expected > 0) {
                    EXPECT_EQ(pixel & 0xFFFFFF, 0x00FF00u) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(GlowOnDotTest, KnockoutRemovesTheContent) {
    glow_.knockout = true;
    GlowFilter::Result result = glow_.apply(dot_);
    EXPECT_EQ(result.image->getPixel32(3, 3), 0u);
    // Only the content's own pixel is cut out. The glow around it keeps its alpha, about 16 next
    // to the dot and 4 at the diagonal distance of 2.
    EXPECT_NEAR(int(result.image->getPixel32(3, 2) >> 24), glowAlpha(0, 1), 1);
    EXPECT_NEAR(int(result.image->getPixel32(1, 1) >> 24), glowAlpha(2, 2), 1);
}

// An inner glow is confined to the content's own alpha, so the image neither grows nor shifts, and
// pixels that were empty stay empty with or without knockout.
TEST_F(GlowOnDotTest, InnerGlowStaysInside) {
    glow_.inner = true;
    glow_.color = 0xFF0000;
    for (bool knockout : {false, true}) {
        SCOPED_TRACE(knockout);
        glow_.knockout = knockout;
        GlowFilter::Result result = glow_.apply(dot_);
        EXPECT_EQ(result.image->width(), 3);
        EXPECT_EQ(result.offset, (Point{0, 0}));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                if (x != 1 || y != 1) {
                    EXPECT_EQ(result.image->getPixel32(x, y), 0u) << x << "," << y;
                }
            }
        }
        // Everything around the dot is empty, so its inverse, blurred, is 15/16 there.
        std::uint32_t centre = result.image->getPixel32(1, 1);
        if (knockout) {
            EXPECT_NEAR(int(centre >> 24), 239, 1);
            EXPECT_EQ(centre & 0xFFFFFF, 0xFF0000u);
        } else {
            // Red at 15/16 covers the white dot: red stays at 255, while green and blue keep 1/16
            // of 255, about 16. The dot's alpha is unchanged.
            EXPECT_EQ(centre >> 24, 0xFFu);
            EXPECT_EQ(channelOf(centre, 16), 255);
            EXPECT_NEAR(channelOf(centre, 8), 16, 1);
            EXPECT_NEAR(channelOf(centre, 0), 16, 1);
        }
    }
}

TEST(GlowFilterTest, InnerGlowLightsTheEdgesOfAShape) {
    PixelBuffer square(7, 7, false, 0xFF000000);
    GlowFilter glow;
    glow.inner = true;
    glow.color = 0xFFFFFF;
    glow.blurX = glow.blurY = 3;
    glow.strength = 1;
    GlowFilter::Result result = glow.apply(square);
    const PixelBuffer& image = *result.image;
    // Outside a buffer counts as empty, so the edges of an opaque buffer glow.
    int corner = channelOf(image.getPixel32(0, 0), 0);
    int edge = channelOf(image.getPixel32(3, 0), 0);
    EXPECT_EQ(corner, int(std::lround(255 * (1 - 4.0 / 9))));
    // A 3 × 3 box at the corner has 4 of its 9 pixels inside the shape, leaving 5/9 of 255, or
    // 142. At an edge 6 are inside, leaving 3/9, or 85. From the second pixel inwards the whole
    // box is inside and nothing glows.
    EXPECT_EQ(edge, int(std::lround(255 * (1 - 6.0 / 9))));
    EXPECT_EQ(image.getPixel32(3, 3), 0xFF000000u);
    EXPECT_EQ(image.getPixel32(2, 2), 0xFF000000u);
}

TEST(GlowFilterTest, MorePassesSpreadFurther) {
    PixelBuffer dot(1, 1, true, 0xFFFFFFFF);
    GlowFilter glow;
    glow.blurX = glow.blurY = 3;
    glow.strength = 1;
    glow.quality = 1;
    GlowFilter::Result once = glow.apply(dot);
    glow.quality = 2;
    GlowFilter::Result twice = glow.apply(dot);
    ASSERT_EQ(once.image->width(), 1 + 2 * 2);
    // The margin is 1.5 rounded up to 2 for one pass and exactly 3 for two. A box of 3 spreads
    // less than that, so the outermost column stays empty in both images.
    ASSERT_EQ(twice.image->width(), 1 + 2 * 3);
    // A box of 3 reaches one pixel per pass.
    EXPECT_EQ(once.image->getPixel32(0, 2), 0u);
    EXPECT_GT(once.image->getPixel32(1, 2) >> 24, 0u);
    EXPECT_GT(twice.image->getPixel32(1, 3) >> 24, 0u);
    EXPECT_EQ(twice.image->getPixel32(0, 3), 0u);
    // Two passes of 1/3: 3/9 at distance 0 per axis, 2/9 at 1, 1/9 at 2.
    EXPECT_NEAR(int(twice.image->getPixel32(1, 3) >> 24), int(std::lround(255 * (1.0 / 9) * (3.0 / 9))), 1);
}

TEST(GlowFilterTest, ColourAlphaAndNoBlur) {
    PixelBuffer dot(1, 1, true, 0x80FFFFFF);
    GlowFilter glow;
    glow.color = 0x0000FF;
    glow.alpha = 0.5;
    // With no blur the reach is 0, so the result has the content's size and the glow lies exactly
    // beneath it.
    glow.blurX = glow.blurY = 0;
    glow.strength = 1;
    GlowFilter::Result result = glow.apply(dot);
    ASSERT_EQ(result.image->width(), 1);
    // Content over a glow of the content's own alpha (0.5) times 0.5: alpha 0.5 + 0.25 · 0.5.
    std::uint32_t pixel = result.image->getPixel32(0, 0);
    EXPECT_NEAR(int(pixel >> 24), 159, 1);
    // Premultiplied white 0.5 and blue 0.125: blue channel full, others 0.5 / 0.625.
    EXPECT_NEAR(channelOf(pixel, 16), 204, 1);
    EXPECT_EQ(channelOf(pixel, 0), 255);
}

TEST(GlowFilterTest, ReleasedContentGivesNothing) {
    PixelBuffer content(2, 2);
    content.release();
    // A released buffer is reported through a null image, so callers have to test the pointer
    // before they use the result.
    EXPECT_EQ(GlowFilter{}.apply(content).image, nullptr);
}

}  // namespace
}  // namespace platform
