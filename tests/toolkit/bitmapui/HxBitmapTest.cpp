// The image component: zoom modes and the crop, images from the atlas or a file, button
// mode with the program-wide clicked set, and failed loads.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/core/DynamicObject.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Shape.h"
#include "platform/display/DrawingContainer.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxBitmap.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/net/StepLoader.h"
#include "toolkit/ui/ITipDisplayer.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::PointerEvent;
using platform::Value;
using platform::ValueList;

class HxBitmapTest : public SkinTest {
protected:
    // Returns null when the element builds some other component. The name string selects the atlas
    // to search, so it has to match the name given to addAtlas.
    std::shared_ptr<HxBitmap> build(const std::string& xml, const std::string& nameString = "") {
        const auto document = platform::XmlDocument::parse(xml);
        return std::dynamic_pointer_cast<HxBitmap>(
            LayoutReader::getCompoentByXML(document.root(), nullptr, "", nameString));
    }
};

// The sizes of the source image and of the box it has to cover.
struct CropCase {
    int imageW, imageH, boxW, boxH;
    int firstX, firstY;  // the source pixel shown at the box's top-left corner
};

class CropTest : public HxBitmapTest, public ::testing::WithParamInterface<CropCase> {};

// At scale 1 the crop offset is exactly visible: a fifth of the overflow, rounded to the
// nearest pixel (23 x 0.2 = 4.6 shows column 5), from the top or left.
TEST_P(CropTest, CoverFitCutsAFifthOfTheOverflowFromTheLeadingSide) {
    const CropCase& c = GetParam();
    auto bitmap = std::make_shared<HxBitmap>();
    // Mode and box are set before the image, so the fit is worked out when the pixels arrive.
    bitmap->setZoomMode(HxBitmap::ZOOM_FIX);
    bitmap->setSize(c.boxW, c.boxH);
    bitmap->setBitmapData(patterned(c.imageW, c.imageH));
    EXPECT_EQ(bitmap->width(), c.boxW);
    EXPECT_EQ(bitmap->height(), c.boxH);
    // The canvas is two pixels larger than the box, which leaves room to see anything drawn past
    // its edge.
    const auto shown = rendered(*bitmap, c.boxW + 2, c.boxH + 2);
    EXPECT_EQ(shown->getPixel32(0, 0), patternAt(c.firstX, c.firstY));
    // The opposite corner shows that the pixels between are neither scaled nor shifted: for 60 x
    // 40 in 40 x 40 the visible columns run from 4 to 43.
    EXPECT_EQ(shown->getPixel32(c.boxW - 1, c.boxH - 1), patternAt(c.firstX + c.boxW - 1, c.firstY + c.boxH - 1));
    EXPECT_EQ(shown->getPixel32(c.boxW, c.boxH - 1), 0u);  // nothing beyond the box
}

// In each case at least one side of the image equals the box, which keeps the cover scale at 1. 60
// wide overflows by 20 and loses 4 on the left; the last case has no overflow and loses nothing.
INSTANTIATE_TEST_SUITE_P(Offsets, CropTest,
                         ::testing::Values(CropCase{60, 40, 40, 40, 4, 0}, CropCase{63, 40, 40, 40, 5, 0},
                                           CropCase{40, 63, 40, 40, 0, 5}, CropCase{40, 40, 40, 40, 0, 0}));

TEST_F(HxBitmapTest, CoverFitScalesUniformlyBeforeCropping) {
    // 100 x 50 into 40 x 40: scale 0.8, 80 x 40 scaled, crop from x = 8 (source column 10).
    auto bitmap = std::make_shared<HxBitmap>();
    bitmap->setZoomMode(HxBitmap::ZOOM_FIX);
    bitmap->setSize(40, 40);
    bitmap->setBitmapData(patterned(100, 50));
    const auto shown = rendered(*bitmap, 40, 40);
    // The red channel of the pattern is read as the source column. One step either way is allowed
    // because scaling may blend neighbouring columns.
    const int red = static_cast<int>((shown->getPixel32(0, 20) >> 16) & 0xFF);
    EXPECT_GE(red, 9);
    EXPECT_LE(red, 11);
    // 50 x 100: width-bound, crop from y = 8.
    bitmap->setBitmapData(patterned(50, 100));
    // Green is read as the source row. Scaled to 40 x 80, the overflow is 40 and a fifth of it is
    // 8, which is row 10 of the source.
    const int green = static_cast<int>((rendered(*bitmap, 40, 40)->getPixel32(20, 0) >> 8) & 0xFF);
    EXPECT_GE(green, 9);
    EXPECT_LE(green, 11);
}

TEST_F(HxBitmapTest, AtlasImageKeepsItsNaturalSizeAndAFileIsStretched) {
    addAtlas("bmp", {{"ui/pic.png", patterned(20, 10)}});
    // The width and height in the element do not stretch an image found in the atlas.
    const auto fromAtlas = build("<HxBitmap src='ui/pic.png' width='40' height='30'/>", "bmp");
    ASSERT_TRUE(fromAtlas);
    EXPECT_EQ(fromAtlas->zoomMode(), HxBitmap::ZOOM_NO);
    tick();  // the redraw asked for by the zoom attribute restores the natural size
    EXPECT_EQ(fromAtlas->width(), 20);
    EXPECT_EQ(fromAtlas->height(), 10);

    writePng("files/pic.png", *patterned(20, 10));
    // This path is not in the atlas, so the image is loaded from the file written above.
    const auto fromFile = build("<HxBitmap src='files/pic.png' width='40' height='30'/>", "bmp");
    int completes = 0;
    // Attached after the build, which is early enough because the file finishes loading during the
    // wait below.
    fromFile->addEventListener("complete", [&](platform::Event&) { ++completes; });
    waitFor([&] { return completes == 1; });
    tick();
    EXPECT_EQ(fromFile->zoomMode(), HxBitmap::ZOOM_AUTO);
    // The two axes are stretched independently: 40 / 20 = 2 across and 30 / 10 = 3 down.
    EXPECT_DOUBLE_EQ(fromFile->zoom(), 2);
    EXPECT_DOUBLE_EQ(fromFile->zoomY(), 3);
    EXPECT_EQ(fromFile->width(), 40);
    const auto shown = rendered(*fromFile, 41, 31);
    // The box's last pixel maps back to the image's last one: 39 / 2 gives column 19 and 29 / 3
    // gives row 9.
    EXPECT_EQ(shown->getPixel32(39, 29), patternAt(19, 9));
    EXPECT_EQ(shown->getPixel32(40, 30), 0u);
}

TEST_F(HxBitmapTest, GlobalClickKeepsOneBitmapAtItsClickOpacity) {
    auto caller = std::make_shared<platform::DynamicObject>();
    std::vector<std::string> calls;
    // Records the argument, so "open a" in the script attribute is logged as "a".
    caller->set("open", Value([&](const ValueList& a) { calls.push_back(a.empty() ? "" : a[0].toString()); }));
    HxComponent::setCmdCaller(caller);
    const auto withScript = [](const char* target) {
        return std::string("<HxBitmap alpha='1' click_alpha='0.5' global_click='1' script='open ").append(target).append("'/>");
    };
    const std::string ax = withScript("a"), bx = withScript("b");
    const auto a = build(ax), b = build(bx);
    ASSERT_TRUE(a->beButton());

    // Sent straight to the bitmap, so neither needs to be on a stage.
    a->dispatch(PointerEvent::CLICK);
    EXPECT_DOUBLE_EQ(a->alpha(), 0.5);
    EXPECT_EQ(HxBitmap::globalClicker(), a);
    // A click on b takes over the shared place, and a goes back to its default opacity without an
    // event of its own.
    b->dispatch(PointerEvent::CLICK);
    EXPECT_DOUBLE_EQ(a->alpha(), 1);
    EXPECT_DOUBLE_EQ(b->alpha(), 0.5);
    // The bitmap that holds the clicked place ignores the hover opacity; a, which has lost it,
    // dims to 0.8 below.
    b->dispatch(PointerEvent::MOUSE_OVER);
    EXPECT_DOUBLE_EQ(b->alpha(), 0.5);
    a->dispatch(PointerEvent::MOUSE_OVER);
    EXPECT_DOUBLE_EQ(a->alpha(), 0.8);
    a->dispatch(PointerEvent::MOUSE_OUT);
    EXPECT_DOUBLE_EQ(a->alpha(), 1);
    // Each click ran its script once, and none of the hover events ran one.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

    b->unsetup();  // a released bitmap leaves the set
    EXPECT_FALSE(HxBitmap::globalClicker());
}

TEST_F(HxBitmapTest, HoverShowsTheTipAndDimsOnlyAwayFromTheClickOpacity) {
    // Records tips instead of showing them, joined as "title|text" so that one comparison covers
    // both parts.
    struct Tips : ui::ITipDisplayer {
        void init(const std::shared_ptr<platform::DisplayContainer>&) override {}
        void setTipMsg(const std::string& title, const std::string& text, std::uint32_t) override {
            shown.push_back(title + "|" + text);
        }
        void closeTip() override { ++closed; }
        std::vector<std::string> shown;
        int closed = 0;
    };
    auto tips = std::make_shared<Tips>();
    HxComponent::setTipDisplayer(tips);
    const auto plain = build("<HxBitmap buttonMode='1'/>");
    // The part in square brackets becomes the title and the rest the text.
    plain->setTip("[Hint]Press here");
    plain->dispatch(PointerEvent::MOUSE_OVER);
    EXPECT_DOUBLE_EQ(plain->alpha(), 1);  // default and click opacity are both 1
    plain->dispatch(PointerEvent::MOUSE_OUT);
    EXPECT_EQ(tips->shown, (std::vector<std::string>{"Hint|Press here"}));
    EXPECT_EQ(tips->closed, 1);

    plain->setBeButton(false);  // hover handlers gone
    plain->dispatch(PointerEvent::MOUSE_OVER);
    EXPECT_EQ(tips->shown.size(), 1u);
}

TEST_F(HxBitmapTest, FailedLoadShowsAnEmptyPixelOrKeepsTheImage) {
    auto bitmap = std::make_shared<HxBitmap>();
    int completes = 0;
    bitmap->addEventListener("complete", [&](platform::Event&) { ++completes; });
    // A load that fails still sends "complete" when the bitmap has no image yet, and leaves a
    // transparent 1 x 1 image in place.
    bitmap->init("missing/a.png");
    waitFor([&] { return completes == 1; });
    EXPECT_TRUE(log().contains("[HxBitmapUI] 准备加载的素材没有成功加载到。"));
    ASSERT_TRUE(bitmap->bitmapData());
    EXPECT_EQ(bitmap->bitmapData()->width(), 1);
    EXPECT_EQ(bitmap->bitmapData()->getPixel32(0, 0), 0u);

    const auto shownBefore = patterned(4, 4);
    bitmap->setBitmapData(shownBefore);
    // Without this the wait below would be satisfied at once by the message of the first failure.
    log().clear();
    bitmap->init("missing/b.png");
    waitFor([&] { return log().contains("[HxBitmapUI] 准备加载的素材没有成功加载到。"); });
    EXPECT_EQ(bitmap->bitmapData(), shownBefore);
    // With an image already shown, neither setting it nor the second failure sends another
    // "complete". The source path still changes to the one that failed.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(bitmap->src(), "missing/b.png");
}

TEST_F(HxBitmapTest, StretchWithoutZoomFactorsDrawsNothingAndSparesTheRest) {
    // Stretched before any factor was set: the factors are not numbers.
    auto parent = std::make_shared<platform::DrawingContainer>();
    auto bitmap = std::make_shared<HxBitmap>();
    bitmap->setZoomMode(HxBitmap::ZOOM_AUTO);
    bitmap->setBitmapData(patterned(10, 10));
    parent->addChild(bitmap);
    // Added after the bitmap, so it is drawn later; it would be missing if the unusable scale
    // factors upset the rest of the drawing.
    auto after = std::make_shared<platform::Shape>();
    after->graphics().beginFill(0x00FF00);
    after->graphics().drawRect(20, 0, 10, 10);
    after->graphics().endFill();
    parent->addChild(after);
    const auto shown = rendered(*parent, 30, 10);
    EXPECT_EQ(shown->getPixel32(5, 5), 0u);
    EXPECT_EQ(shown->getPixel32(25, 5), 0xFF00FF00u);
}

TEST_F(HxBitmapTest, InitResNameRecordsOnly) {
    auto bitmap = std::make_shared<HxBitmap>();
    // The literal holds single backslashes, which are stored as forward slashes.
    bitmap->initResName("ui\\a\\b.png", "ns");
    EXPECT_EQ(bitmap->src(), "ui/a/b.png");
    EXPECT_EQ(bitmap->nameString(), "ns");
    EXPECT_FALSE(bitmap->bitmapData());
    EXPECT_TRUE(net::StepLoader::isLoading());  // idle: nothing was requested
}

}  // namespace
}  // namespace halvern::bitmapui::testing
