// The mirrored frame and the bars: piece sizes, the mirrored corners, edges and caps
// checked pixel by pixel, minimum sizes, child order and the failure messages.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/core/Error.h"
#include "platform/display/DrawingContainer.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxLoop.h"
#include "toolkit/bitmapui/HxMirrorBox.h"
#include "toolkit/bitmapui/HxMirrorLoop.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::bitmapui::testing {
namespace {

// Cuts generated images into mirrored boxes and bars, lays them out at a given size and compares
// the rendering with the image's own pixels. Components come from makeResource() directly or from
// XML through the layout reader. An atlas skin has its pieces by the time build() returns, a file
// skin only after waitForLoads(). The failure table runs on the same fixture and expects a
// component without pieces or children.
class MirrorTest : public SkinTest {
protected:
    // nameString is the name a test gave to addAtlas, such as "bars"; tests that load a picture
    // file leave it out.
    std::shared_ptr<HxComponent> build(const std::string& xml, const std::string& nameString = "") {
        const auto document = platform::XmlDocument::parse(xml);
        return LayoutReader::getCompoentByXML(document.root(), nullptr, "", nameString);
    }
    // File skins arrive after build() has returned, so a test must call this before it relies on
    // resource() or on the skin's shapes.
    void waitForLoads() {
        waitFor([] { return net::StepLoader::isLoading(); });
    }
};

// Flattens the pieces to width, height, width, height in list order, so one comparison checks
// count, order and both dimensions.
std::vector<int> sizesOf(const HxComponent::ResourceList& pieces) {
    std::vector<int> sizes;
    for (const auto& p : pieces) {
        sizes.push_back(p->width());
        sizes.push_back(p->height());
    }
    return sizes;
}

TEST_F(MirrorTest, BoxReflectsItsQuarterWithoutSeams) {
    const auto pieces = HxMirrorBox::makeResource(*patterned(20, 20), 7, 7);
    ASSERT_TRUE(pieces);
    // Cutting 20 x 20 at 7 leaves 20 - 7 = 13, which gives the corner, the two edges and the
    // middle.
    EXPECT_EQ(sizesOf(*pieces), (std::vector<int>{7, 7, 13, 7, 7, 13, 13, 13}));
    auto box = std::make_shared<HxMirrorBox>(*pieces, 100, 60);
    // Neither size leaves a multiple of 13 between the corners, so partly shown pieces are checked
    // on both axes: 100 - 14 = 86 is six times 13 and 8 more, 33 - 14 = 19 is 13 and 6.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{100, 60}, {51, 33}}) {
        box->setSize(w, h);
        const auto shown = rendered(*box, w, h);
        EXPECT_TRUE(showsPattern(
            *shown, [w = w](int x) { return mirroredSource(x, 7, 13, w); },
            [h = h](int y) { return mirroredSource(y, 7, 13, h); }))
            << w << " x " << h;
    }
}

TEST_F(MirrorTest, SmallBoxIsFourCorners) {
    auto box = std::make_shared<HxMirrorBox>(HxMirrorBox::makeResource(*patterned(20, 20), 7, 7));
    box->setSize(10, 10);
    EXPECT_EQ(box->width(), 14);
    EXPECT_EQ(box->height(), 14);
    // One pixel larger than the box, so that (14, 14) shows nothing is drawn past it. Column 7
    // starts the mirrored corner and repeats column 13 - 7 = 6; (13, 13) repeats (0, 0).
    const auto shown = rendered(*box, 15, 15);
    EXPECT_EQ(shown->getPixel32(7, 0), patternAt(6, 0));
    EXPECT_EQ(shown->getPixel32(13, 13), patternAt(0, 0));
    EXPECT_EQ(shown->getPixel32(14, 14), 0u);
}

TEST_F(MirrorTest, ChildrenStayAboveTheNineShapes) {
    writePng("files/box.png", *patterned(20, 20));
    const auto box = std::dynamic_pointer_cast<HxMirrorBox>(build(
        "<HxMirrorBox file='files/box.png' cutx='7' cuty='7' width='100' height='60'>"
        "<HxShape name='first'/><HxBitmap name='second'/></HxMirrorBox>"));
    ASSERT_TRUE(box);
    box->addChild(std::make_shared<platform::DrawingContainer>());  // not a component
    EXPECT_FALSE(box->resource());
    waitForLoads();
    ASSERT_TRUE(box->resource());
    // Nine skin shapes, two children from the XML and the plain container. All three children were
    // there before the picture loaded, so the shapes had to go in beneath them.
    ASSERT_EQ(box->numChildren(), 12);
    EXPECT_EQ(box->getChildAt(0)->name(), "_bg");
    EXPECT_EQ(box->getChildAt(8)->name(), "_corner_3");
    EXPECT_EQ(box->getChildAt(9)->name(), "first");
    EXPECT_EQ(box->getChildAt(10)->name(), "second");
    box->setSize(120, 70);  // a redraw keeps the order
    EXPECT_EQ(box->getChildAt(9)->name(), "first");

    const std::string xml = box->parseToXML();
    EXPECT_EQ(xml.substr(xml.find('>') + 1, 7), "\n<HxSha");
    EXPECT_NE(xml.find("name='second'"), std::string::npos);
    EXPECT_EQ(xml.find("DrawingContainer"), std::string::npos);
}

TEST_F(MirrorTest, MirrorBarKeepsItsCapsAndTilesTheMiddle) {
    // The piano's bar: a 50 x 20 image cut at 35.
    const auto pieces = HxMirrorLoop::makeResource(*patterned(50, 20), 35, HxMirrorLoop::XLOOP);
    ASSERT_TRUE(pieces);
    EXPECT_EQ(sizesOf(*pieces), (std::vector<int>{35, 20, 15, 20}));
    auto bar = std::make_shared<HxMirrorLoop>();
    bar->setup(*pieces);
    bar->setSize(300, 115);
    // height() answers with the size asked for, trueHeight() with what is drawn: the 20-pixel
    // pieces are not stretched to 115.
    EXPECT_EQ(bar->height(), 115);
    EXPECT_EQ(bar->trueHeight(), 20);
    EXPECT_TRUE(showsPattern(
        *rendered(*bar, 300, 20), [](int x) { return mirroredSource(x, 35, 15, 300); }, [](int y) { return y; }));
    EXPECT_EQ(bar->getChildAt(0)->name(), "_ender");
    EXPECT_EQ(bar->getChildAt(2)->name(), "_starter");

    bar->setSize(50, 115);  // shorter than two caps: they touch
    // Two caps of 35 set the least length, 70, and leave no room for the middle piece.
    EXPECT_EQ(bar->trueWidth(), 70);
    EXPECT_TRUE(showsPattern(
        *rendered(*bar, 70, 20), [](int x) { return mirroredSource(x, 35, 15, 70); }, [](int y) { return y; }));
}

TEST_F(MirrorTest, AtlasCutValuesChooseTheBarsAxis) {
    // The elements below give no mode and no cut size, so both come from these four values: {19,
    // 0, 33, 0} cuts along x and makes a horizontal bar, {0, 6, 0, 0} cuts along y and makes a
    // vertical one.
    addAtlas("bars", {{"ui/h.png", patterned(50, 20), {19, 0, 33, 0}}, {"ui/v.png", patterned(12, 40), {0, 6, 0, 0}}});
    const auto loop = std::dynamic_pointer_cast<HxLoop>(build("<HxLoop file='ui/h.png' width='120' height='9'/>", "bars"));
    ASSERT_TRUE(loop && loop->resource());
    EXPECT_EQ(loop->workMode(), HxLoop::XLOOP);
    // Cuts at 19 and 33 give widths of 19, 33 - 19 = 14 and 50 - 33 = 17. At 120 the middle gets
    // 120 - 19 - 17 = 84, exactly six tiles.
    EXPECT_EQ(sizesOf(*loop->resource()), (std::vector<int>{19, 20, 14, 20, 17, 20}));
    EXPECT_TRUE(showsPattern(
        *rendered(*loop, 120, 20), [](int x) { return tiledSource(x, 19, 14, 17, 120); }, [](int y) { return y; }));
    EXPECT_EQ(loop->getChildAt(2)->name(), "_ender");  // on top of the children

    const auto vertical =
        std::dynamic_pointer_cast<HxMirrorLoop>(build("<HxMirrorLoop file='ui/v.png' width='99' height='100'/>", "bars"));
    ASSERT_TRUE(vertical && vertical->resource());
    EXPECT_EQ(vertical->workMode(), HxMirrorLoop::YLOOP);
    // The requested 99 is dropped for the picture's own 12, whereas the horizontal bar above keeps
    // the requested 115 as its height().
    EXPECT_EQ(vertical->width(), 12);
    EXPECT_TRUE(showsPattern(
        *rendered(*vertical, 12, 100), [](int x) { return x; }, [](int y) { return mirroredSource(y, 6, 34, 100); }));
}

TEST_F(MirrorTest, BoxesOfOneAtlasPictureShareUntouchedPieces) {
    addAtlas("boxes", {{"ui/box.png", patterned(20, 20), {7, 7, 0, 0}}});
    const auto first = build("<HxMirrorBox file='ui/box.png' width='60' height='50'/>", "boxes");
    const auto second = build("<HxMirrorBox file='ui/box.png' width='30' height='40'/>", "boxes");
    ASSERT_TRUE(first && first->resource() && second && second->resource());
    // The lists hold pointers, so equality means the same piece objects and not merely equal
    // pixels, even though the two boxes differ in size.
    EXPECT_EQ(*first->resource(), *second->resource());

    // A piece written by its holder is its own from then on; the source keeps its pixels.
    const auto written = (*first->resource())[0];
    written->setPixel32(0, 0, 0xFF010203u);
    const auto third = build("<HxMirrorBox file='ui/box.png' width='30' height='40'/>", "boxes");
    ASSERT_TRUE(third && third->resource());
    // Piece 0 is cut afresh from the source because its shared copy was written to, while the
    // untouched piece 1 is still the one that second holds.
    EXPECT_NE((*third->resource())[0], written);
    EXPECT_EQ((*third->resource())[0]->getPixel32(0, 0), patternAt(0, 0));
    EXPECT_EQ((*third->resource())[1], (*second->resource())[1]);

    // New pixels in the source make new pieces.
    const auto source = patterned(20, 20);
    const auto before = HxMirrorBox::makeResource(*source, 7, 7);
    source->setPixel32(0, 0, 0xFF0000FFu);
    const auto after = HxMirrorBox::makeResource(*source, 7, 7);
    ASSERT_TRUE(before && after);
    EXPECT_NE((*after)[0], (*before)[0]);
    EXPECT_EQ((*after)[0]->getPixel32(0, 0), 0xFF0000FFu);
    EXPECT_EQ((*before)[0]->getPixel32(0, 0), patternAt(0, 0));
}

struct FailureCase {
    std::string xml;
    std::string message;  // "" for none
};

class SkinFailureTest : public MirrorTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SkinFailureTest, LogsItsMessageAndDrawsNothing) {
    writePng("files/skin.png", *patterned(20, 20));
    const auto component = build(GetParam().xml);
    ASSERT_TRUE(component);
    waitForLoads();
    EXPECT_FALSE(component->resource());
    EXPECT_EQ(component->numChildren(), 0);
    // Each message must be logged exactly when the row names it, so a row with "" demands that
    // none of the three appears.
    for (const char* message : {"[HxMirroBox] 无效的素材设置", "[HxMirrorLoop] 无效的素材设置", "[HxLoop] 无效的素材设置"})
        EXPECT_EQ(log().contains(message), GetParam().message == message) << message;
}

// For each class, a missing file and a cut of 0 log the message. A cut of 20, which leaves 20 - 20
// = 0 for the middle, and HxLoop cuts in falling order, 9 then 5, yield no pieces but stay silent.
INSTANTIATE_TEST_SUITE_P(
    Table, SkinFailureTest,
    ::testing::Values(
        FailureCase{"<HxMirrorBox file='files/none.png' cutx='7' cuty='7' width='50' height='50'/>", "[HxMirroBox] 无效的素材设置"},
        FailureCase{"<HxMirrorBox file='files/skin.png' cutx='0' cuty='5' width='50' height='50'/>", "[HxMirroBox] 无效的素材设置"},
        FailureCase{"<HxMirrorBox file='files/skin.png' cutx='20' cuty='5' width='50' height='50'/>", ""},
        FailureCase{"<HxMirrorLoop file='files/none.png' cutsize='5' width='50' height='50'/>", "[HxMirrorLoop] 无效的素材设置"},
        FailureCase{"<HxMirrorLoop file='files/skin.png' cutsize='0' width='50' height='50'/>", "[HxMirrorLoop] 无效的素材设置"},
        FailureCase{"<HxMirrorLoop file='files/skin.png' cutsize='20' width='50' height='50'/>", ""},
        FailureCase{"<HxLoop file='files/none.png' cutsize1='5' cutsize2='9' width='50' height='50'/>", "[HxLoop] 无效的素材设置"},
        FailureCase{"<HxLoop file='files/skin.png' cutsize1='0' cutsize2='0' width='50' height='50'/>", "[HxLoop] 无效的素材设置"},
        FailureCase{"<HxLoop file='files/skin.png' cutsize1='9' cutsize2='5' width='50' height='50'/>", ""}));

TEST_F(MirrorTest, UnknownLoopModeIsAnError) {
    const auto image = patterned(20, 20);
    // Each lambda has a type of its own; std::function gives the list one element type.
    for (const auto& cut : {std::function<void()>([&] { HxMirrorLoop::makeResource(*image, 5, 2); }),
                            std::function<void()>([&] { HxLoop::makeResource(*image, 5, 9, 7); })}) {
        try {
            cut();
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_STREQ(e.what(), "Not supported loop mode.");
        }
    }
    // Drawing in such a mode leaves the three shapes empty.
    auto bar = std::make_shared<HxMirrorLoop>(HxMirrorLoop::makeResource(*image, 5), 5, 4);
    // The constructor accepts the unknown mode; the error comes only from setSize().
    EXPECT_THROW(bar->setSize(60, 20), platform::Error);
    EXPECT_EQ(rendered(*bar, 60, 20)->getPixel32(1, 1), 0u);
}

}  // namespace
}  // namespace halvern::bitmapui::testing
