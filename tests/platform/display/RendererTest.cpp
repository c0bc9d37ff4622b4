/*
 * Paints small display trees into buffers a few pixels wide and checks the result pixel by pixel.
 * A test builds shapes, bitmaps and containers, hands the top one to a Renderer together with a
 * target, and compares that target with rows of palette letters or with colours worked out by a
 * separate blend formula. Objects whose own alpha, filter, colour transform or placement is under
 * test hang below a plain container, or the setting would not take part. The last test goes
 * through the fixture's stage instead and checks the finished frame.
 */
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/DrawingContainer.h"
#include "platform/gfx/GlowFilter.h"

namespace platform::testing {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                        kBlack = 0xFF000000, kClear = 0x00000000;
// One letter stands for one pixel in the expected rows, which read from top to bottom. The dot is
// a fully transparent pixel, so a row can also say that nothing was painted there.
const std::map<char, std::uint32_t> kPalette = {{'R', kRed},   {'G', kGreen}, {'B', kBlue},
                                                {'W', kWhite}, {'K', kBlack}, {'.', kClear}};

// The buffer has an alpha channel and starts out clear unless a fill is given, so pixels the
// renderer leaves alone compare as dots.
std::shared_ptr<PixelBuffer> image(int w, int h, std::uint32_t fill = kClear) {
    return std::make_shared<PixelBuffer>(w, h, true, fill);
}

// R G
// B W
std::shared_ptr<PixelBuffer> quad() {
    auto q = image(2, 2);
    q->setPixel32(0, 0, kRed);
    q->setPixel32(1, 0, kGreen);
    q->setPixel32(0, 1, kBlue);
    q->setPixel32(1, 1, kWhite);
    return q;
}

// The colour goes to beginFill without alpha bits; tests that need a faded rectangle set alpha on
// the returned shape.
std::shared_ptr<Shape> filledRect(std::uint32_t rgb, Rect r) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb);
    s->graphics().drawRect(r.x, r.y, r.width, r.height);
    return s;
}

// A container for the tree under test: render() leaves the root's own settings out.
std::shared_ptr<DrawingContainer> root(std::shared_ptr<DisplayObject> content) {
    auto r = std::make_shared<DrawingContainer>();
    r->addChild(std::move(content));
    return r;
}

// Works out the expected blend independently of the renderer: each colour channel is top * alpha +
// bottom * (1 - alpha), rounded, and the result is opaque. For example, 0xFF0000 at 0.5 over
// 0xFFFFFF keeps red at 255 and gives 127.5, rounded to 128, for green and blue: 0xFFFF8080. Alpha
// bits in either argument are ignored.
std::uint32_t over(std::uint32_t rgbTop, double alpha, std::uint32_t rgbBottom) {
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        double top = (rgbTop >> shift) & 0xFF, bottom = (rgbBottom >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::lround(top * alpha + bottom * (1 - alpha))) << shift;
    }
    return out;
}

// Compares the four channels one by one, since a difference of one step in red would look like
// 65536 in the packed value. The tolerance leaves room for rounding at several stages of blending.
void expectNear(std::uint32_t got, std::uint32_t want, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), tolerance)
            << std::hex << "got " << got << " want " << want;
    }
}

TEST(RendererTest, BitmapFillRepeatsOrExtendsItsEdges) {
    struct Case {
        const char* what;
        Matrix placement;
        bool repeat;
        std::vector<std::string> expected;
    };
    // The target is 4 x 3 and the picture 2 x 2, so the columns and rows past the picture show the
    // edge rule. Moved by 1, 1 with repeat, target pixel (0, 0) reads picture position (-1, -1),
    // which wraps to (1, 1), the white one. Scaled by 2, each picture pixel covers a 2 x 2 block,
    // and the third row already reads the picture's second.
    const Case cases[] = {
        {"repeat", {}, true, {"RGRG", "BWBW", "RGRG"}},
        {"no repeat", {}, false, {"RGGG", "BWWW", "BWWW"}},
        {"repeat, moved by 1, 1", Matrix::translation(1, 1), true, {"WBWB", "GRGR", "WBWB"}},
        {"no repeat, scaled 2", Matrix::scaling(2, 2), false, {"RRGG", "RRGG", "BBWW"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto shape = std::make_shared<Shape>();
        shape->graphics().beginBitmapFill(quad(), c.placement, c.repeat, false);
        shape->graphics().drawRect(0, 0, 4, 3);
        auto target = image(4, 3);
        Renderer().render(*shape, *target);
        expectPixels(*target, c.expected, kPalette);
    }
}

TEST(RendererTest, SmoothingSamplesBilinearlyOnlyWhenBothAskForIt) {
    auto stripe = image(2, 1);
    stripe->setPixel32(0, 0, kBlack);
    stripe->setPixel32(1, 0, kWhite);
    // Scaled by 2, the four target pixel centres fall at 0.25, 0.75, 1.25 and 1.75 in the stripe,
    // whose own pixel centres are 0.5 and 1.5. The outer two lie beyond those centres and stay
    // pure; the inner two mix a quarter and three quarters of white, about 0x40 and 0xBF.
    const std::map<char, std::uint32_t> grey = {{'K', kBlack}, {'W', kWhite}, {'d', 0xFF404040}, {'l', 0xFFBFBFBF}};
    struct Case {
        bool bitmapSmoothing, renderSmoothing;
        const char* expected;
    };
    // Either flag alone must give the hard-edged result, so both one-sided combinations are
    // listed.
    const Case cases[] = {{true, true, "KdlW"}, {false, true, "KKWW"}, {true, false, "KKWW"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Bitmap bitmap(stripe, PixelSnapping::Auto, c.bitmapSmoothing);
        auto target = image(4, 2);
        Renderer().render(bitmap, *target, Matrix::scaling(2, 2), {}, c.renderSmoothing);
        expectPixels(*target, {c.expected, c.expected}, grey, 3);
    }
}

TEST(RendererTest, AlphaAndColourTransformsComposeThroughNesting) {
    auto outer = std::make_shared<DrawingContainer>();
    auto inner = std::make_shared<DrawingContainer>();
    ColorTransform tint;
    tint.redMultiplier = 0.5;
    tint.blueOffset = 100;
    inner->setColorTransform(tint);
    inner->addChild(filledRect(0xFF0000, {0, 0, 2, 1}));
    auto faded = filledRect(0x0000FF, {2, 0, 2, 1});
    faded->setAlpha(0.5);
    inner->addChild(faded);
    outer->setAlpha(0.5);
    outer->addChild(inner);

    // An opaque white target makes the result opaque too, which is what over() returns.
    auto target = std::make_shared<PixelBuffer>(4, 1, false, kWhite);
    Renderer().render(*root(outer), *target);

    // The alpha bits are masked off because over() takes the weight separately, here only the
    // outer container's 0.5.
    std::uint32_t tintedRed = tint.apply(kRed) & 0xFFFFFF;
    expectNear(target->getPixel32(0, 0), over(tintedRed, 0.5, 0xFFFFFF));
    // The blue rect: its own alpha, then the tint on the group, then the outer alpha.
    std::uint32_t tintedBlue = tint.apply(0x800000FF);
    // The shape's alpha 0.5 is the 0x80 in the colour passed to the tint. The tint sets no alpha
    // term, so the final weight is 128 / 255 * 0.5, about 0.25.
    double blueAlpha = (tintedBlue >> 24) / 255.0 * 0.5;
    expectNear(target->getPixel32(3, 0), over(tintedBlue & 0xFFFFFF, blueAlpha, 0xFFFFFF));
}

TEST(RendererTest, ContainerAlphaAppliesToTheCompositeNotToEachChild) {
    auto pair = std::make_shared<DrawingContainer>();
    pair->addChild(filledRect(0xFF0000, {0, 0, 3, 1}));
    // Were the alpha applied to each child, the overlap would be covered by 0.75 and its green
    // would drop to about 64. Blended once as a group, all four pixels of the row get the same
    // half red with green near 128.
    pair->addChild(filledRect(0xFF0000, {1, 0, 3, 1}));  // overlaps pixels 1 and 2
    pair->setAlpha(0.5);
    auto single = filledRect(0x0000FF, {0, 1, 4, 1});
    auto fadedParent = std::make_shared<DrawingContainer>();
    fadedParent->setAlpha(0.5);
    // Alphas on different levels do multiply: 0.5 on the shape and 0.5 on its parent leave 0.25.
    single->setAlpha(0.5);
    fadedParent->addChild(single);

    auto scene = std::make_shared<DrawingContainer>();
    scene->addChild(pair);
    scene->addChild(fadedParent);
    auto target = std::make_shared<PixelBuffer>(4, 2, false, kWhite);
    Renderer().render(*scene, *target);

    std::uint32_t halfRed = over(0xFF0000, 0.5, 0xFFFFFF);
    for (int x = 0; x < 4; ++x) expectNear(target->getPixel32(x, 0), halfRed);
    for (int x = 0; x < 4; ++x) expectNear(target->getPixel32(x, 1), over(0x0000FF, 0.25, 0xFFFFFF));
}

TEST(RendererTest, InvisibleObjectsAndZeroAlphaDrawNothing) {
    // Both rectangles cover the whole target, so a single painted pixel from either one would
    // break the dots.
    auto hidden = filledRect(0xFF0000, {0, 0, 2, 2});
    hidden->setVisible(false);
    auto transparent = filledRect(0x00FF00, {0, 0, 2, 2});
    transparent->setAlpha(0);
    auto scene = std::make_shared<DrawingContainer>();
    scene->addChild(hidden);
    scene->addChild(transparent);
    auto target = image(2, 2);
    Renderer().render(*scene, *target);
    expectPixels(*target, {"..", ".."}, kPalette);
}

TEST(RendererTest, ColourOffsetsColourTheObjectButNotTheSpaceAroundIt) {
    auto dot = filledRect(0x000000, {1, 1, 1, 1});
    ColorTransform glowUp;
    // An alpha offset of 255 would turn every empty pixel opaque green if it were applied to the
    // whole group buffer. Only the black dot at (1, 1) may change, to 0xFF00FF00.
    glowUp.alphaOffset = 255;
    glowUp.greenOffset = 255;
    dot->setColorTransform(glowUp);
    auto target = image(3, 3);
    Renderer().render(*root(dot), *target);
    const std::map<char, std::uint32_t> palette = {{'.', kClear}, {'g', 0xFF00FF00}};
    expectPixels(*target, {"...", ".g.", "..."}, palette);
}

// A bitmap's empty pixels are "nothing drawn" on every path that paints through a colour
// transform: the object's own colour transform (an offscreen group), a bitmap drawn into a
// buffer and a bitmap fill. All three give the same pixels.
TEST(RendererTest, ColourTransformLeavesEmptyPixelsEmptyOnEveryPath) {
    auto pixels = image(2, 1);
    // Half-transparent red goes through the transform as follows: alpha 128 + 255 is capped at
    // 255, red 255 * 0.5 rounds to 0x80, and green 0 + 255 is 0xFF. That gives 0xFF80FF00, while
    // the clear pixel beside it stays clear.
    pixels->setPixel32(1, 0, 0x80FF0000);
    ColorTransform color;
    color.alphaOffset = 255;
    color.greenOffset = 255;
    color.redMultiplier = 0.5;
    const std::map<char, std::uint32_t> palette = {{'.', kClear}, {'y', 0xFF80FF00}};

    auto bitmap = std::make_shared<Bitmap>(pixels);
    bitmap->setColorTransform(color);
    auto onStage = image(2, 1);
    Renderer().render(*root(bitmap), *onStage);

    auto intoBuffer = image(2, 1);
    intoBuffer->draw(*pixels, {}, color);

    auto fill = std::make_shared<Shape>();
    fill->graphics().beginBitmapFill(pixels, {}, false);
    fill->graphics().drawRect(0, 0, 2, 1);
    fill->setColorTransform(color);
    auto filled = image(2, 1);
    Renderer().render(*root(fill), *filled);

    for (const auto* target : {onStage.get(), intoBuffer.get(), filled.get()}) expectPixels(*target, {".y"}, palette);
}

TEST(RendererTest, GlowIsTheFiltersOutputPlacedAroundTheContent) {
    GlowFilter glow;
    glow.color = 0x0000FF;
    glow.blurX = glow.blurY = 3;
    glow.strength = 2;
    auto square = filledRect(0x000000, {6, 6, 2, 2});
    square->setFilters({glow});

    auto target = image(14, 14);
    Renderer().render(*root(square), *target);

    // The same content drawn plainly, run through the filter by hand.
    auto plain = image(14, 14);
    Renderer().render(*root(filledRect(0x000000, {6, 6, 2, 2})), *plain);
    GlowFilter::Result expected = glow.apply(*plain);
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 14; ++x) {
            // The filter's image has its own origin, placed at the returned offset relative to the
            // content, so a target position is moved back by that offset before reading. The
            // assertion ends the test at the first difference instead of reporting up to 196 of
            // them.
            std::uint32_t want = expected.image->getPixel32(x - int(expected.offset.x), y - int(expected.offset.y));
            ASSERT_EQ(target->getPixel32(x, y), want) << x << "," << y;
        }
    }
    // The loop alone would also pass if filter and renderer both produced nothing, so these lines
    // pin down that a square and a glow really exist.
    EXPECT_EQ(target->getPixel32(6, 6), kBlack);
    EXPECT_GT(target->getPixel32(5, 6) >> 24, 0u);          // glow beside the square
    EXPECT_EQ(target->getPixel32(5, 6) & 0xFFFF00, 0u);      // and blue
    EXPECT_EQ(target->getPixel32(0, 0), kClear);             // nothing far away
}

TEST(RendererTest, PixelSnappingRoundsPlainTranslationsOnly) {
    auto red = image(1, 1, kRed);
    struct Case {
        const char* what;
        PixelSnapping snapping;
        Matrix placement;
        bool crisp;
    };
    // The one-pixel bitmap starts at 0.4. Rounded to 0, it fills pixel 0 completely and reads as
    // pure red; left alone, it covers only 0.6 of that pixel and the colour differs. Auto rounds
    // the plain translation but not the scaled placement, whereas Always rounds both.
    const Case cases[] = {
        {"auto, translated", PixelSnapping::Auto, Matrix::translation(0.4, 0), true},
        {"never", PixelSnapping::Never, Matrix::translation(0.4, 0), false},
        {"auto, scaled", PixelSnapping::Auto, {2, 0, 0, 1, 0.4, 0}, false},
        {"always, scaled", PixelSnapping::Always, {2, 0, 0, 1, 0.4, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bitmap = std::make_shared<Bitmap>(red, c.snapping);
        bitmap->setTransformMatrix(c.placement);
        auto target = image(3, 1);
        Renderer().render(*root(bitmap), *target);
        EXPECT_EQ(target->getPixel32(0, 0) == kRed, c.crisp) << std::hex << target->getPixel32(0, 0);
    }
}

TEST(RendererTest, PixelBufferDrawOfADisplayObjectUsesItsTree) {
    auto scene = std::make_shared<DrawingContainer>();
    scene->setX(50);  // the object's own placement is the caller's business
    scene->addChild(filledRect(0x00FF00, {0, 0, 1, 1}));
    auto target = image(2, 2);
    // Only the matrix passed here places the content. Had the scene's x of 50 counted, the
    // rectangle would land outside the 2 x 2 target.
    target->draw(*scene, Matrix::translation(1, 1));
    expectPixels(*target, {"..", ".G"}, kPalette);
}

class StageRenderTest : public DisplayTest {};

TEST_F(StageRenderTest, StageRendersOpaqueAtDesignSizeOverItsColour) {
    stage().setColor(0x336699);
    auto box = filledRect(0xFF0000, {0, 0, 10, 10});
    // The box spans x 190 to 200 and y 95 to 105, so it ends at the right edge and hangs over the
    // bottom of the 200 x 100 stage. Pixel 195 lies inside it and 189 is the last column before
    // it.
    box->setX(190);
    box->setY(95);
    stage().addChild(box);
    auto frame = headless().render();
    ASSERT_EQ(frame->width(), 200);
    ASSERT_EQ(frame->height(), 100);
    EXPECT_FALSE(frame->transparent());
    EXPECT_EQ(frame->getPixel32(0, 0), 0xFF336699u);
    EXPECT_EQ(frame->getPixel32(195, 97), kRed);
    EXPECT_EQ(frame->getPixel32(189, 97), 0xFF336699u);
}

}  // namespace
}  // namespace platform::testing
