// The vector shape: layout defaults, the three modes, points drawn by hand, and one
// redraw per frame however many changes came before it.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxShape.h"
#include "toolkit/bitmapui/LayoutReader.h"

namespace halvern::bitmapui::testing {
namespace {

// A fixture whose draws field counts the "resize" events of the shapes it builds. The tests read
// that count as the number of redraws, so it shows how often a shape drew, not what it drew.
class HxShapeTest : public SkinTest {
protected:
    // Returns null when the element does not yield an HxShape. The listener goes on after the
    // reader has finished, so events sent during reading are not counted, and all shapes built in
    // one test add to the same draws.
    std::shared_ptr<HxShape> build(const std::string& xml) {
        const auto document = platform::XmlDocument::parse(xml);
        auto shape = std::dynamic_pointer_cast<HxShape>(LayoutReader::getCompoentByXML(document.root(), nullptr));
        if (shape) shape->addEventListener("resize", [this](platform::Event&) { ++draws; });
        return shape;
    }
    // The shift drops the colour and leaves the alpha byte, so opaque red 0xFFFF0000 gives 0xFF. A
    // half-covered edge pixel also counts as filled, which is why the tests probe a few pixels
    // away from the outlines.
    static bool filled(const platform::PixelBuffer& shown, int x, int y) { return (shown.getPixel32(x, y) >> 24) != 0; }
    int draws = 0;
};

TEST_F(HxShapeTest, AbsentOpacitiesOfTheElementAreTransparent) {
    const auto bare = build("<HxShape width='20' height='10' fillColor='0xff0000' tickNess='2'/>");
    const auto opaque = build("<HxShape width='20' height='10' fillColor='0xff0000' fillAlpha='1'/>");
    tick();
    EXPECT_DOUBLE_EQ(bare->fillAlpha(), 0);
    EXPECT_DOUBLE_EQ(bare->tickNessAlpha(), 0);
    EXPECT_DOUBLE_EQ(bare->alpha(), 1);
    EXPECT_EQ(rendered(*bare, 30, 20)->getPixel32(10, 5), 0u);
    EXPECT_EQ(rendered(*opaque, 30, 20)->getPixel32(10, 5), 0xFFFF0000u);
}

TEST_F(HxShapeTest, CircleRadiusComesFromTheElementNotTheWidth) {
    const auto none = build("<HxShape workMode='1' width='40' fillAlpha='1' offX='30' offY='30'/>");
    const auto circle = build("<HxShape workMode='1' width='40' radius='20' fillAlpha='1' offX='30' offY='30'/>");
    tick();
    EXPECT_DOUBLE_EQ(none->radius(), 0);
    EXPECT_FALSE(filled(*rendered(*none, 60, 60), 30, 30));
    EXPECT_EQ(circle->width(), 40);
    EXPECT_EQ(circle->height(), 40);
    const auto shown = rendered(*circle, 60, 60);
    // The circle has its centre at (30, 30) and radius 20, so it spans 10 to 50 on both axes: x 12
    // is inside, while x 8 and y 52 are outside.
    EXPECT_TRUE(filled(*shown, 30, 30));
    EXPECT_TRUE(filled(*shown, 12, 30));
    EXPECT_FALSE(filled(*shown, 8, 30));
    EXPECT_FALSE(filled(*shown, 30, 52));
}

TEST_F(HxShapeTest, ChangingTheModeReappliesTheSize) {
    auto shape = std::make_shared<HxShape>();
    shape->setSize(30, 10);
    shape->setWorkMode(HxShape::CIRCLE);
    // In code the width 30 becomes the radius and both sides, and the height 10 is dropped. The
    // element differs: there a width alone leaves the radius at 0.
    EXPECT_DOUBLE_EQ(shape->radius(), 30);
    EXPECT_EQ(shape->width(), 30);
    EXPECT_EQ(shape->height(), 30);
}

TEST_F(HxShapeTest, PolygonThroughItsPointsSkippingOnesThatAreNotTwoNumbers) {
    const auto shape = build("<HxShape workMode='2' fillAlpha='1' pointString='0_0,x_1,100_0,1_2_3,50_80'/>");
    tick();
    EXPECT_EQ(shape->pointString(), "0_0,x_1,100_0,1_2_3,50_80");
    // Three points remain, (0, 0), (100, 0) and (50, 80), a triangle standing on its tip. At y 70
    // it spans only about x 44 to 56, so 50 is filled and 5 is not.
    const auto shown = rendered(*shape, 101, 81);
    EXPECT_TRUE(filled(*shown, 50, 10));
    EXPECT_TRUE(filled(*shown, 50, 70));
    EXPECT_FALSE(filled(*shown, 5, 70));
    EXPECT_EQ(shape->width(), 100);  // the drawn bounds, as the size was 0

    const auto empty = build("<HxShape workMode='2' fillAlpha='1' pointString=''/>");
    tick();
    // An empty string splits into one empty entry rather than none, and that entry is skipped in
    // drawing like any other malformed point.
    EXPECT_EQ(empty->points(), std::vector<std::string>{""});
    EXPECT_EQ(rendered(*empty, 10, 10)->getPixel32(0, 0), 0u);
}

TEST_F(HxShapeTest, PointsDrawnByHandAreInTheShapesCoordinates) {
    const auto shape = build("<HxShape workMode='2' fillAlpha='1' x='10' y='20'/>");
    stage().addChild(shape);
    tick();
    const int before = draws;
    shape->startDraw();
    // The points come in the parent's coordinates and are stored less the shape's position (10,
    // 20): (110, 20) becomes 100_0 and (60, 100) becomes 50_80.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{10, 20}, {110, 20}, {60, 100}})
        shape->onDraw(x, y, false);
    tick();
    EXPECT_EQ(draws, before);  // appending asks for nothing
    // The true flag ends the drawing and asks for the redraw. Its own coordinates are not added,
    // as the string below still holds three points.
    shape->onDraw(0, 0, true);
    tick();
    EXPECT_EQ(draws, before + 1);
    EXPECT_EQ(shape->pointString(), "0_0,100_0,50_80");
    EXPECT_TRUE(filled(*rendered(*shape, 101, 81), 50, 10));
}

TEST_F(HxShapeTest, ChangesBeforeAFrameCostOneRedraw) {
    const auto shape = build("<HxShape width='20' height='10' fillAlpha='1'/>");
    tick();
    EXPECT_EQ(draws, 1);
    shape->setFillColor(0x00FF00);
    shape->setOffX(3);
    shape->setRadius(4);
    shape->setPointString("1_1");
    shape->setSize(25, 12);
    tick();
    EXPECT_EQ(draws, 2);
    shape->setFillColor(0x00FF00);  // the same value asks for nothing
    shape->setMaskName("other");
    tick();
    EXPECT_EQ(draws, 2);

    shape->clear();  // the surface is taken out for good
    shape->setFillColor(0xFF);
    tick();
    EXPECT_EQ(shape->numChildren(), 0);
    EXPECT_EQ(rendered(*shape, 30, 20)->getPixel32(5, 5), 0u);
}

}  // namespace
}  // namespace halvern::bitmapui::testing
