// The nine-cell window: minimum size from the designed size, grid points from the atlas,
// the development path, and its background's pixels when resized far beyond the skin.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/core/Error.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/display/DrawingContainer.h"
#include "platform/io/XmlDocument.h"
#include "platform/testing/LogCapture.h"
#include "toolkit/bitmapui/HxShape.h"
#include "toolkit/bitmapui/HxWindow.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/bitmapui/ScaleBitmap.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::Rect;

class HxWindowTest : public SkinTest {
protected:
    // nameString is the atlas namespace in which the reader looks up the skin; an empty one fits
    // the tests whose picture is a file. The result is null when the reader refuses the element.
    std::shared_ptr<HxWindow> build(const std::string& xml, const std::string& nameString = "") {
        const auto document = platform::XmlDocument::parse(xml);
        return std::dynamic_pointer_cast<HxWindow>(LayoutReader::getCompoentByXML(document.root(), nullptr, "", nameString));
    }
};

TEST_F(HxWindowTest, ResizedFarBeyondItsSkinTheBordersKeepTheirPixels) {
    // The grid's x, y, width and height cut the 30 by 30 skin into columns of 10, 10, 10 and rows
    // of 8, 12, 10. Those same triples are passed to tiledSource below, so both must change
    // together.
    auto window = std::make_shared<HxWindow>(patterned(30, 30), Rect{10, 8, 10, 12}, 30, 30);
    window->setSize(1280, 800);
    const auto& shown = *window->background()->bitmapData();
    ASSERT_EQ(shown.width(), 1280);
    ASSERT_EQ(shown.height(), 800);
    EXPECT_TRUE(showsPattern(
        shown, [](int x) { return tiledSource(x, 10, 10, 10, 1280); }, [](int y) { return tiledSource(y, 8, 12, 10, 800); }));
    EXPECT_EQ(window->getChildAt(0), window->background());
    EXPECT_TRUE(window->background()->cacheAsBitmap());
}

TEST_F(HxWindowTest, SizeIsRaisedToTheDesignedBorders) {
    auto window = std::make_shared<HxWindow>();
    // No picture is supplied here, so the limit has to come from the points and the designed size
    // alone. Width: 8 on the left plus 30 - 16 = 14 on the right gives 22. Height: 10 plus 30 - 15
    // = 15 gives 25.
    window->initBgRes("ui/w.png", 8, 10, 16, 15);
    window->setOrigWidth(30);
    window->setOrigHeight(30);
    window->setSize(10, 10);
    EXPECT_EQ(window->width(), 22);
    EXPECT_EQ(window->height(), 25);
    EXPECT_EQ(window->path(), "ui/w.png");
}

TEST_F(HxWindowTest, WithoutGridPointsTheGridGivenToTheConstructorSetsThem) {
    // Built from an image and a grid: the points come from that grid.
    auto framed = std::make_shared<HxWindow>(patterned(30, 30), Rect{10, 10, 10, 10}, 30, 30);
    framed->setSize(5, 5);
    EXPECT_EQ(framed->width(), 20);
    // The second point is the grid's origin plus its size, 10 + 10 = 20. The two borders of 10 are
    // also what held the width at 20 above.
    EXPECT_NE(framed->parseToXML().find("x1='10' y1='10' x2='20' y2='20'"), std::string::npos);
    // No grid at all: no limit, and the points export as 0.
    auto plain = std::make_shared<HxWindow>(patterned(30, 30), std::nullopt, 30, 30);
    plain->setSize(5, 5);
    EXPECT_EQ(plain->width(), 5);
    EXPECT_NE(plain->parseToXML().find("x1='0' y1='0' x2='0' y2='0'"), std::string::npos);
}

TEST_F(HxWindowTest, AtlasEntryGridPointsReplaceTheElements) {
    // The entry's points must win over the element's 1, 1, 2, 2, both in the window and in what it
    // exports. An atlas skin is there as soon as build returns, so this test does not wait for a
    // load.
    addAtlas("win", {{"ui/w.png", patterned(30, 30), {8, 10, 16, 15}}});
    const auto window = build("<HxWindow file='ui/w.png' x1='1' y1='1' x2='2' y2='2' origW='30' origH='30' "
                              "width='100' height='80'><HxShape name='inner'/></HxWindow>",
                              "win");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->leftupPoint()->x, 8);
    EXPECT_EQ(window->rightdownPoitn()->y, 15);
    EXPECT_EQ(window->width(), 100);
    EXPECT_EQ(window->background()->bitmapData()->width(), 100);
    EXPECT_EQ(window->getChildAt(1)->name(), "inner");  // children above the background
    EXPECT_NE(window->parseToXML().find("x1='8' y1='10' x2='16' y2='15'"), std::string::npos);

    // After init, a plain initBg changes nothing.
    window->init("ui/w.png", 8, 10, 16, 15, "win");
    window->initBg("ui/other.png", 1, 2, 3, 4, "win");
    EXPECT_EQ(window->leftupPoint()->x, 8);
}

TEST_F(HxWindowTest, GridPointsAllAtZeroStretchTheWholeImage) {
    // Written as a file and not added to an atlas, so the background arrives only after a load and
    // the test waits for it.
    writePng("ui/plain.png", *patterned(30, 20));
    const auto window = build("<HxWindow file='ui/plain.png' x1='0' y1='0' x2='0' y2='0' width='90' height='60'/>");
    ASSERT_TRUE(window);
    waitFor([&] { return window->background() != nullptr; });
    // This reference is held across the setSize below, so a resize has to rescale the same bitmap
    // object and not replace it. The picture stays 30 by 20 and only its scale changes: 90 / 30
    // and 60 / 20 give 3, then 60 / 30 and 40 / 20 give 2.
    const auto& bg = *window->background();
    EXPECT_EQ(bg.bitmapData()->width(), 30);
    EXPECT_EQ(std::pair(bg.scaleX(), bg.scaleY()), std::pair(3.0, 3.0));
    window->setSize(60, 40);
    EXPECT_EQ(std::pair(bg.scaleX(), bg.scaleY()), std::pair(2.0, 2.0));
    EXPECT_NE(window->parseToXML().find("x1='0' y1='0' x2='0' y2='0'"), std::string::npos);
}

TEST_F(HxWindowTest, AWindowLargerThanAPictureIsLeftOutOfItsDocument) {
    addAtlas("win", {{"ui/w.png", patterned(30, 30), {8, 10, 16, 15}}});
    auto host = std::make_shared<platform::DrawingContainer>();
    platform::testing::LogCapture log;
    // The limit can be passed in two ways: by the requested size, or by a designed size whose
    // borders would force a small window up. In the second case the message names the designed
    // 100000 x 30, not the requested 20 x 20.
    for (const char* size : {"width='100000' height='100000'", "width='20' height='20' origW='100000' origH='30'"}) {
        const auto document = platform::XmlDocument::parse(std::string("<HxWindow file='ui/w.png' ") + size + "/>");
        EXPECT_FALSE(LayoutReader::getCompoentByXML(document.root(), host, "", "win")) << size;
    }
    EXPECT_TRUE(log.contains("[HxWindow] a window of 100000 x 100000 is larger than a picture can be (16384 a side); "
                             "it is left out"));
    EXPECT_TRUE(log.contains("[HxWindow] a window of 100000 x 30 is larger"));
    // The limit is inclusive: 16384 itself is still built.
    EXPECT_TRUE(build("<HxWindow file='ui/w.png' width='16384' height='20'/>", "win"));
}

TEST_F(HxWindowTest, MissingSkinKeepsTheBackgroundAndAGridOutsideLeavesNone) {
    auto window = std::make_shared<HxWindow>(patterned(30, 30), Rect{10, 10, 10, 10}, 30, 30);
    const auto before = window->background();
    window->initBg("missing/w.png", 10, 10, 20, 20);
    waitFor([] { return net::StepLoader::isLoading(); });
    // The old background is compared by pointer: a skin that cannot be loaded must not replace or
    // drop it.
    EXPECT_EQ(window->background(), before);

    // The grid reaches from 5 to 35 in a picture only 20 wide. By the time the error is thrown the
    // old background is already gone, so the caller is left with an empty window, not with the
    // previous skin.
    EXPECT_THROW(window->setBG(patterned(20, 20), Rect{5, 5, 30, 30}), platform::Error);
    EXPECT_FALSE(window->background());
    EXPECT_EQ(window->numChildren(), 0);
}

}  // namespace
}  // namespace halvern::bitmapui::testing
