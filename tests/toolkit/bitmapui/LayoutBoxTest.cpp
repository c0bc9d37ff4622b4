// The three layout boxes: where they place children, their sizes, and how often they
// re-place (counted through their resize notifications on the manual clock).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "SkinFixtures.h"
#include "ToolkitTest.h"
#include "platform/display/Shape.h"
#include "platform/display/DrawingContainer.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxButton.h"
#include "toolkit/bitmapui/HxFlyBox.h"
#include "toolkit/bitmapui/HxHBox.h"
#include "toolkit/bitmapui/HxVBox.h"
#include "toolkit/bitmapui/LayoutReader.h"

namespace halvern::bitmapui::testing {
namespace {

// A shape has no size of its own; the filled rectangle drawn from the origin gives it bounds of
// exactly w by h for the boxes to measure.
std::shared_ptr<platform::Shape> block(double w, double h) {
    auto s = std::make_shared<platform::Shape>();
    s->graphics().beginFill(0x336699);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    return s;
}

class LayoutBoxTest : public ToolkitTest {
protected:
    // One counter serves whatever boxes a test watches, so tests with several steps note its value
    // first and compare against that.
    int placings = 0;
    void count(HxComponent& box) {
        box.addEventListener("resize", [this](platform::Event&) { ++placings; });
    }
};

TEST_F(LayoutBoxTest, VerticalBoxStacksOncePerTick) {
    HxVBox box;
    count(box);
    EXPECT_EQ(box.width(), 0);
    const auto a = block(10, 20), b = block(40, 30), c = block(15, 10);
    box.addChild(a);
    box.addChild(b);
    box.addChild(c);
    // Adding only marks the box; the three additions are answered by one placing at the next tick.
    EXPECT_EQ(placings, 0);
    tick();
    EXPECT_EQ(placings, 1);
    // With the default gap of 5, b starts at 20 + 5 = 25 and c at 25 + 30 + 5 = 60. The height is
    // 60 + 10 = 70 and the width is that of the widest child.
    EXPECT_EQ(b->y(), 25);
    EXPECT_EQ(c->y(), 60);
    EXPECT_EQ(box.height(), 70);
    EXPECT_EQ(box.width(), 40);

    box.removeChild(*b);
    box.setPadding(0);
    // The removal and the new padding fall into the same tick and share one placing; the two
    // further ticks show that no more follow. With no gap, c moves up to 20 and the height is 20 +
    // 10.
    tick(3);
    EXPECT_EQ(placings, 2);
    EXPECT_EQ(c->y(), 20);
    EXPECT_EQ(box.height(), 30);
}

TEST_F(LayoutBoxTest, ChildResizeReplacesAndRemovedChildrenStopReporting) {
    HxVBox box;
    count(box);
    auto button = std::make_shared<HxButton>(HxButton::makeResource(*patterned(80, 20)));
    button->setCut(0, 6);
    const auto below = block(10, 10);
    box.addChild(button);
    box.addChild(below);
    tick();
    button->setSize(20, 50);  // the button draws and reports its new size
    tick();
    // The button's new height of 50 plus the gap of 5.
    EXPECT_EQ(below->y(), 55);
    box.removeChild(*button);
    tick();
    // Noted after the tick that handled the removal, so that the removal's own placing is not
    // mistaken for a reaction to the button.
    const int settled = placings;
    button->setSize(20, 60);
    tick();
    EXPECT_EQ(placings, settled);
}

// Every way a child can leave a box: the box must stop listening to it, so a child freed
// afterwards is not touched when the box goes (AddressSanitizer reports it otherwise) and a
// child kept elsewhere no longer makes the box re-place.
TEST_F(LayoutBoxTest, ChildrenLeavingAnyWayAreForgotten) {
    using Leave = std::function<void(platform::DisplayContainer&, platform::DisplayObject&)>;
    // Declared outside the loops; it holds a re-parented child, which therefore lives on after
    // leaving the box.
    platform::DrawingContainer elsewhere;
    const std::vector<std::pair<const char*, Leave>> ways = {
        {"removeChild", [](auto& box, auto& child) { box.removeChild(child); }},
        {"removeChildAt", [](auto& box, auto& child) { box.removeChildAt(box.getChildIndex(child)); }},
        {"removeChildren", [](auto& box, auto&) { box.removeChildren(); }},
        {"re-parented", [&elsewhere](auto& box, auto& child) { elsewhere.addChild(box.getChildAt(box.getChildIndex(child))); }},
    };
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<HxComponent>()>>> boxes = {
        {"HxVBox", [] { return std::make_unique<HxVBox>(); }},
        {"HxHBox", [] { return std::make_unique<HxHBox>(); }},
        {"HxFlyBox", [] { return std::make_unique<HxFlyBox>(); }},
    };
    for (const auto& [boxName, makeBox] : boxes) {
        for (const auto& [way, leave] : ways) {
            SCOPED_TRACE(std::string(boxName) + " " + way);
            auto box = makeBox();
            count(*box);
            auto kept = block(10, 10), freed = block(20, 20);
            box->addChild(kept);
            box->addChild(freed);
            // Many ticks rather than one, because the flow box waits a while before it places its
            // children.
            tick(20);
            leave(*box, *kept);
            // removeChildren has already taken both children out at the first call, and a second
            // departure would have no child to act on.
            if (box->numChildren() > 0) leave(*box, *freed);
            EXPECT_EQ(box->numChildren(), 0);
            tick(20);
            const int settled = placings;
            // The test still holds this child, so it can report a new size; a listener left behind
            // would show up as another placing.
            kept->dispatch("resize");
            tick(20);
            EXPECT_EQ(placings, settled);
            // Drops the other possible owner, so that freed.reset() destroys the child before the
            // box is destroyed. That order is what exposes a box still holding on to it.
            elsewhere.removeChildren();
            freed.reset();
            box.reset();
        }
    }
}

TEST_F(LayoutBoxTest, HorizontalBoxWithoutAutoFly) {
    HxHBox box;
    count(box);
    box.autoFly = false;
    const auto a = block(30, 10), b = block(20, 25);
    box.addChild(a);
    tick();
    // With autoFly off, a plain addChild does not cause a placing.
    EXPECT_EQ(placings, 0);
    box.addChildAt(b, 0);  // always re-places
    tick();
    EXPECT_EQ(placings, 1);
    // b now comes first, so a starts at 20 + 5 = 25. The width is 25 + 30 = 55 and the height is
    // the taller child's 25.
    EXPECT_EQ(a->x(), 25);
    EXPECT_EQ(box.width(), 55);
    EXPECT_EQ(box.height(), 25);
    // A new padding re-places even with autoFly off: 20 + 10 = 30.
    box.setPadding(10);
    tick();
    EXPECT_EQ(a->x(), 30);
}

TEST_F(LayoutBoxTest, FlowBoxWrapsRowsAfterABurst) {
    HxFlyBox box(100);
    count(box);
    const auto a = block(40, 10), b = block(40, 12), c = block(40, 10);
    box.addChild(a);
    EXPECT_FALSE(box.visible());
    // The wait runs from the first addition and later ones do not restart it: 300 + 199 + 1 = 500.
    advance(300);
    box.addChild(b);
    box.addChild(c);
    advance(199);
    EXPECT_EQ(placings, 0);
    EXPECT_FALSE(box.visible());
    advance(1);  // 500 ms after the first addition: placed once, shown
    EXPECT_EQ(placings, 1);
    EXPECT_TRUE(box.visible());
    // b starts at 40 + 5 = 45 and ends at 85. c would end at 130, past the maximum of 100, so it
    // opens a row below the taller of the two: 12 + 5 = 17.
    EXPECT_EQ(b->x(), 45);
    EXPECT_EQ(c->x(), 0);
    EXPECT_EQ(c->y(), 17);
    // The box reports its maximum width, not the 85 its children reach.
    EXPECT_EQ(box.width(), 100);
    advance(2000);
    EXPECT_EQ(placings, 1);  // the waiter stopped
}

TEST_F(LayoutBoxTest, FlowBoxEdgeRows) {
    HxFlyBox zero;  // no maximum width: one child per row, the first row empty
    const auto a = block(10, 10), b = block(10, 10);
    zero.addChild(a);
    zero.addChild(b);
    advance(500);
    // Nothing fits in a width of 0, so even the first child wraps: y is the empty row's 0 plus the
    // gap of 5, and b follows at 5 + 10 + 5 = 20.
    EXPECT_EQ(a->y(), 5);
    EXPECT_EQ(b->y(), 20);

    HxFlyBox centred(200, HxFlyBox::CENTER);
    centred.setX(50);
    centred.addChild(block(60, 10));
    centred.addChild(block(55, 10));
    advance(500);
    // Centring moves the box and not its children: 50 + (200 - 120) / 2 = 90.
    EXPECT_EQ(centred.x(), 90);  // children span 60 + 5 + 55
}

TEST_F(LayoutBoxTest, ElementsAndExports) {
    const auto read = [](const std::string& xml) {
        return LayoutReader::getCompoentByXML(platform::XmlDocument::parse(xml).root(), nullptr);
    };
    const auto fly = std::dynamic_pointer_cast<HxFlyBox>(read("<HxFlyBox name='f' maxWidth='300'/>"));
    ASSERT_TRUE(fly);
    EXPECT_EQ(fly->maxWidth(), 300u);
    // The exact text matters, including the double space where the common attributes end and the
    // box's own begin.
    EXPECT_EQ(fly->parseToXML(), "<HxFlyBox  name='f' relx='' rely='' x='0' y='0' moveAction='0'  maxWidth='300'/>\n");
    EXPECT_EQ(fly->numChildren(), 1);  // read for the editor: its placeholder
    const auto v = read("<HxVBox name='v'/>");
    EXPECT_EQ(v->parseToXML(), "<HxVBox  name='v' relx='' rely='' x='0' y='0' moveAction='0' />\n");
    EXPECT_EQ(read("<HxHBox/>")->className(), "HxHBox");
}

}  // namespace
}  // namespace halvern::bitmapui::testing
