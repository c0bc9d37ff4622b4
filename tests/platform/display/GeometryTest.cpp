/*
 * Checks how display objects turn their position, scale and rotation into bounds, points and hit
 * tests. The fixture builds a small tree whose numbers are easy to follow by hand, and the first
 * tests measure it from several coordinate spaces; the later ones mostly add objects of their own
 * to look at strokes, curves, bitmaps and vector fills. Hit tests take stage coordinates and
 * either look at the drawn content or settle for the bounds, depending on their last argument.
 */
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/DrawingContainer.h"

namespace platform::testing {
namespace {

// Compares with a tolerance because a turn by 90° goes through sine and cosine, which leave tiny
// rounding errors in results that are whole numbers on paper.
void expectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

// parent at (10, 20) scaled 2 × 1 holds child, turned by 90° at (5, 5), with a 10 × 5 rect;
// sibling at (100, 0) is scaled by 0.5.
class GeometryTest : public DisplayTest {
protected:
    // The tree is built before each test on new objects, since gtest makes a fresh fixture for
    // each one. A test may therefore change scales or positions freely.
    void SetUp() override {
        DisplayTest::SetUp();
        parent->setX(10);
        parent->setY(20);
        parent->setScaleX(2);
        child->setX(5);
        child->setY(5);
        child->setRotation(90);
        child->graphics().beginFill(0xFF0000);
        child->graphics().drawRect(0, 0, 10, 5);
        sibling->setX(100);
        sibling->setScaleX(0.5);
        sibling->setScaleY(0.5);
        parent->addChild(child);
        stage().addChild(parent);
        stage().addChild(sibling);
    }
    std::shared_ptr<DrawingContainer> parent = named<DrawingContainer>("parent");
    std::shared_ptr<Shape> child = named<Shape>("child");
    std::shared_ptr<DrawingContainer> sibling = named<DrawingContainer>("sibling");
};

// The turn maps a child point (x, y) to (5 - y, 5 + x) in parent, so the 10 × 5 rect covers 0..5 ×
// 5..15 there. Parent's scale and offset make that 10..20 × 25..35 on the stage, and sibling sees
// (10 - 100) / 0.5 = -180 and 25 / 0.5 = 50. A null target gives the object's own space.
TEST_F(GeometryTest, BoundsInSeveralTargetSpaces) {
    expectRect(child->getBounds(nullptr), 0, 0, 10, 5);
    expectRect(child->getBounds(child.get()), 0, 0, 10, 5);
    expectRect(child->getBounds(parent.get()), 0, 5, 5, 10);
    expectRect(child->getBounds(&stage()), 10, 25, 10, 10);
    expectRect(child->getBounds(sibling.get()), -180, 50, 20, 20);
    expectRect(parent->getBounds(nullptr), 0, 5, 5, 10);
    expectRect(parent->getBounds(child.get()), 0, 0, 10, 5);
    expectRect(stage().getBounds(&stage()), 10, 25, 10, 10);
}

TEST_F(GeometryTest, WidthAndHeightAreTheBoundsInTheParentAndSetTheScale) {
    EXPECT_NEAR(child->width(), 5, 1e-9);
    EXPECT_NEAR(child->height(), 10, 1e-9);
    EXPECT_NEAR(parent->width(), 10, 1e-9);
    EXPECT_NEAR(parent->height(), 10, 1e-9);
    // The current width is 10 at scaleX 2, so asking for 20 doubles the scale to 4. The height
    // goes from 10 to 5, which halves scaleY. The top edge on the stage then becomes 20 + 5 × 0.5
    // = 22.5.
    parent->setWidth(20);
    parent->setHeight(5);
    EXPECT_NEAR(parent->scaleX(), 4, 1e-9);
    EXPECT_NEAR(parent->scaleY(), 0.5, 1e-9);
    EXPECT_NEAR(parent->width(), 20, 1e-9);
    expectRect(child->getBounds(&stage()), 10, 22.5, 20, 5);
}

TEST_F(GeometryTest, LocalAndGlobalPointsRoundTrip) {
    // (10, 5) turns into (0, 15) in parent, then into (10 + 0 × 2, 20 + 15) = (10, 35) on the
    // stage.
    Point global = child->localToGlobal({10, 5});
    EXPECT_NEAR(global.x, 10, 1e-9);
    EXPECT_NEAR(global.y, 35, 1e-9);
    Point back = child->globalToLocal(global);
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 5, 1e-9);
    Point inSibling = sibling->globalToLocal({110, 10});
    EXPECT_NEAR(inSibling.x, 20, 1e-9);
    EXPECT_NEAR(inSibling.y, 20, 1e-9);
}

TEST_F(GeometryTest, StrokesWidenBoundsButNotRect) {
    auto framed = std::make_shared<Shape>();
    framed->graphics().lineStyle(4, 0);
    framed->graphics().drawRect(0, 0, 10, 10);
    // A line of thickness 4 reaches 2 beyond the path on each side, hence -2 and 10 + 2 × 2 = 14.
    expectRect(framed->getBounds(nullptr), -2, -2, 14, 14);
    expectRect(framed->getRect(nullptr), 0, 0, 10, 10);
}

TEST_F(GeometryTest, CurvesAndEmptyObjectsHaveTightBounds) {
    auto curve = std::make_shared<Shape>();
    curve->graphics().beginFill(0);
    curve->graphics().moveTo(0, 0);
    curve->graphics().curveTo(10, 20, 20, 0);  // peaks at y = 10, half way to the control point
    expectRect(curve->getBounds(nullptr), 0, 0, 20, 10);

    auto circle = std::make_shared<Shape>();
    circle->graphics().beginFill(0);
    circle->graphics().drawCircle(10, 10, 5);
    expectRect(circle->getBounds(nullptr), 5, 5, 10, 10);

    auto empty = std::make_shared<DrawingContainer>();
    empty->setX(7);
    empty->setY(8);
    stage().addChild(empty);
    // An object without content still has a place: its bounds are an empty rect at its own
    // position, not at the target's origin.
    expectRect(empty->getBounds(&stage()), 7, 8, 0, 0);
    EXPECT_EQ(empty->width(), 0);
}

TEST_F(GeometryTest, BitmapHitsByPixelWithShapeFlagAndByBoundsWithout) {
    // 4 × 4: left half opaque, right half transparent; shown at (50, 50) scaled 2.
    auto pixels = std::make_shared<PixelBuffer>(4, 4, true, 0x00000000);
    pixels->fillRect({0, 0, 2, 4}, 0xFFFF0000);
    auto holder = named<DrawingContainer>("holder");
    auto bitmap = std::make_shared<Bitmap>(pixels);
    holder->addChild(bitmap);
    holder->setX(50);
    holder->setY(50);
    holder->setScaleX(2);
    holder->setScaleY(2);
    stage().addChild(holder);

    struct Case {
        double x, y;
        bool byShape, byBounds;
    };
    // Scaled by 2, the bitmap covers 50..58 on the stage. Point 53.9 falls at (53.9 - 50) / 2 =
    // 1.95, in opaque column 1, while 54.1 falls at 2.05, in transparent column 2.
    const Case cases[] = {
        {51, 51, true, true},    // opaque pixel
        {53.9, 57, true, true},  // last opaque column
        {54.1, 51, false, true}, // transparent pixel inside the bounds
        {57.9, 57.9, false, true},
        {58.1, 51, false, false},  // outside
        {49.9, 51, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(bitmap->hitTestPoint(c.x, c.y, true), c.byShape);
        EXPECT_EQ(holder->hitTestPoint(c.x, c.y, true), c.byShape);
        EXPECT_EQ(bitmap->hitTestPoint(c.x, c.y, false), c.byBounds);
    }
    bitmap->setVisible(false);
    EXPECT_FALSE(holder->hitTestPoint(51, 51, true));
}

TEST_F(GeometryTest, VectorShapeHitsInsideFillsAndOnLinesOnly) {
    auto shape = std::make_shared<Shape>();
    Graphics& g = shape->graphics();
    g.beginFill(0, 0);  // invisible, but still a hit area
    g.drawCircle(20, 20, 10);
    g.endFill();
    g.beginFill(0x00FF00);  // a frame: the inner rect cuts a hole
    g.drawRect(50, 0, 40, 40);
    g.drawRect(60, 10, 20, 20);
    g.endFill();
    // The line style is set after the fills so that they get no outline. A stroke of 4 around the
    // circle would reach out to radius 12 and catch (12, 12), which lies about 11.3 from the
    // centre and must miss.
    g.lineStyle(4, 0);
    g.moveTo(0, 60);
    g.lineTo(100, 60);
    stage().addChild(shape);

    struct Case {
        double x, y;
        bool hit;
    };
    // The line covers y 58..62, so 61 hits and 63 misses. It also reaches a little past its end at
    // x = 100, which is why 101 hits.
    const Case cases[] = {{20, 20, true}, {12, 12, false}, {55, 5, true},  {70, 20, false},
                          {50, 61, true}, {50, 63, false}, {101, 60, true}, {150, 60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(shape->hitTestPoint(c.x, c.y, true), c.hit);
    }
    EXPECT_TRUE(shape->hitTestPoint(12, 12, false));
}

TEST_F(GeometryTest, HitTestObjectComparesStageBounds) {
    auto near = std::make_shared<Shape>();
    near->graphics().beginFill(0);
    near->graphics().drawRect(0, 0, 5, 5);
    near->setX(18);
    near->setY(33);
    stage().addChild(near);
    EXPECT_TRUE(child->hitTestObject(*near));  // child covers (10, 25) to (20, 35)
    // Only x changes: the overlap was 18..20 across, and at 20.5 near starts to the right of
    // child's edge at 20.
    near->setX(20.5);
    EXPECT_FALSE(child->hitTestObject(*near));
}

}  // namespace
}  // namespace platform::testing
