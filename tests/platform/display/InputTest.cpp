/*
 * Checks how pointer, touch, key and text input finds its target and which events follow, in which
 * order. Input enters through the injector or straight through the stage's input dispatcher, is
 * aimed at an object in a small tree of overlapping panels, and the resulting events then travel
 * through that object's ancestors. A shared record notes each event together with the object that
 * heard it, so one bubbling event shows up as several entries. Tests clear the record between
 * steps to compare just what the last step caused. The dispatcher keeps state from call to call,
 * such as hover, focus, drag and pressed object, so the order of injected steps matters.
 */
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "platform/display/FocusEvent.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/KeyEvent.h"
#include "platform/display/Keyboard.h"
#include "platform/display/PointerEvent.h"
#include "platform/display/Shape.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/TextEvent.h"
#include "platform/display/TouchEvent.h"
#include "platform/testing/InputInjector.h"

namespace platform::testing {
namespace {

using Entries = std::vector<EventRecord::Entry>;

// Draws the rect at the local origin and uses r.x and r.y as the position, so tests can move the
// panel with setX and setY and its local coordinates still start at 0. The fill is left open, so a
// rect added to the same graphics later is filled as well.
std::shared_ptr<DrawingContainer> panel(const char* name, Rect r) {
    auto s = named<DrawingContainer>(name);
    s->graphics().beginFill(0x808080);
    s->graphics().drawRect(0, 0, r.width, r.height);
    s->setX(r.x);
    s->setY(r.y);
    return s;
}

// box holds a (0..60 × 0..40) and, on top of it, b (40..100 × 0..40).
class InputTest : public DisplayTest {
protected:
    // a is added before b, which puts b on top where they overlap, from 40 to 60. The injector
    // needs the stage, so it sits in an optional and is built last, after the base set-up.
    void SetUp() override {
        DisplayTest::SetUp();
        stage().setName("stage");
        box->addChild(a);
        box->addChild(b);
        stage().addChild(box);
        inject.emplace(stage());
    }
    // The same types are listened for on all four objects. The order of this list does not shape
    // the record; the order in which the events arrive does.
    void listenAll(const std::vector<std::string>& types) {
        for (DisplayObject* o : std::initializer_list<DisplayObject*>{a.get(), b.get(), box.get(), &stage()})
            record.listen(*o, types);
    }
    // Relies on empty space answering with the stage, which is why the fixture gives the stage a
    // name as well.
    std::string targetName(double x, double y) { return stage().input().targetAt(x, y)->name(); }

    std::shared_ptr<DrawingContainer> box = named<DrawingContainer>("box");
    std::shared_ptr<DrawingContainer> a = panel("a", {0, 0, 60, 40});
    std::shared_ptr<DrawingContainer> b = panel("b", {40, 0, 60, 40});
    EventRecord record;
    std::optional<InputInjector> inject;
};

TEST_F(InputTest, CrossingTwoOverlappingObjectsSendsOverOutAndRollSequences) {
    listenAll({PointerEvent::MOUSE_OVER, PointerEvent::MOUSE_OUT, PointerEvent::ROLL_OVER, PointerEvent::ROLL_OUT});
    inject->move(10, 10);
    // Roll events go to each newly entered object by itself, from the outside in, while mouseOver
    // is sent once to a and bubbles. The stage listens for rollOver too but gets none.
    EXPECT_EQ(record.entries(), (Entries{{"rollOver", "box"},
                                         {"rollOver", "a"},
                                         {"mouseOver", "a"},
                                         {"mouseOver", "box"},
                                         {"mouseOver", "stage"}}));
    record.clear();
    inject->move(50, 10);  // both lie here; b is on top
    // The pointer stays within box, so box gets no roll events, though it still hears the bubbling
    // mouseOut and mouseOver. Everything about leaving a comes before anything about entering b.
    EXPECT_EQ(record.entries(), (Entries{{"mouseOut", "a"},
                                         {"mouseOut", "box"},
                                         {"mouseOut", "stage"},
                                         {"rollOut", "a"},
                                         {"rollOver", "b"},
                                         {"mouseOver", "b"},
                                         {"mouseOver", "box"},
                                         {"mouseOver", "stage"}}));
    record.clear();
    // Moves within b, whose span is 40..100: the target stays the same, so nothing is sent.
    inject->move(90, 10);
    EXPECT_TRUE(record.entries().empty());
    inject->move(150, 10);
    // Now box is left as well, and rollOut runs from the inside out, the reverse of rollOver.
    EXPECT_EQ(record.entries(), (Entries{{"mouseOut", "b"},
                                         {"mouseOut", "box"},
                                         {"mouseOut", "stage"},
                                         {"rollOut", "b"},
                                         {"rollOut", "box"},
                                         {"mouseOver", "stage"}}));
}

TEST_F(InputTest, OverAndOutNameTheObjectOnTheOtherSide) {
    std::vector<std::string> related;
    a->addEventListener(PointerEvent::MOUSE_OUT, [&](Event& e) {
        auto* other = static_cast<PointerEvent&>(e).relatedObject();
        related.push_back(other ? other->name() : "none");
    });
    b->addEventListener(PointerEvent::MOUSE_OVER, [&](Event& e) {
        auto* other = static_cast<PointerEvent&>(e).relatedObject();
        related.push_back(other ? other->name() : "none");
    });
    // The first move only enters a, which neither listener hears. The second makes a's mouseOut
    // name b, and then b's mouseOver name a.
    inject->move(10, 10);
    inject->move(50, 10);
    EXPECT_EQ(related, (std::vector<std::string>{"b", "a"}));
}

TEST_F(InputTest, ClickGoesToTheObjectUnderPressAndReleaseOrTheirCommonAncestor) {
    listenAll({PointerEvent::MOUSE_DOWN, PointerEvent::MOUSE_UP, PointerEvent::CLICK});
    inject->click(50, 10);
    EXPECT_EQ(record.entries(), (Entries{{"mouseDown", "b"},
                                         {"mouseDown", "box"},
                                         {"mouseDown", "stage"},
                                         {"mouseUp", "b"},
                                         {"mouseUp", "box"},
                                         {"mouseUp", "stage"},
                                         {"click", "b"},
                                         {"click", "box"},
                                         {"click", "stage"}}));
    record.clear();
    inject->press(50, 10);
    // The press was on b and the release is on a, so neither was clicked as a whole. The click
    // starts at box, their nearest common ancestor, and bubbles from there.
    inject->release(20, 10);
    EXPECT_EQ(record.entries(), (Entries{{"mouseDown", "b"},
                                         {"mouseDown", "box"},
                                         {"mouseDown", "stage"},
                                         {"mouseUp", "a"},
                                         {"mouseUp", "box"},
                                         {"mouseUp", "stage"},
                                         {"click", "box"},
                                         {"click", "stage"}}));
}

TEST_F(InputTest, PointerEventsCarryStageAndLocalPositions) {
    b->setScaleX(2);
    std::vector<Point> locals;
    Point stagePoint;
    bool buttonDown = false;
    // Runs twice for one press, first in b and then in box as the event bubbles. The local point
    // is therefore collected per listener, while the stage point and button state are simply
    // overwritten.
    auto grab = [&](Event& e) {
        auto& p = static_cast<PointerEvent&>(e);
        locals.push_back(p.localPoint());
        stagePoint = p.stagePoint();
        buttonDown = p.buttonDown();
    };
    b->addEventListener(PointerEvent::MOUSE_DOWN, grab);
    box->addEventListener(PointerEvent::MOUSE_DOWN, grab);
    box->setX(5);
    inject->press(65, 10);
    ASSERT_EQ(locals.size(), 2u);
    EXPECT_EQ(locals[0].x, 10);  // in b: (65 - 5 - 40) / 2
    EXPECT_EQ(locals[1].x, 60);  // in box
    EXPECT_EQ(stagePoint, (Point{65, 10}));
    EXPECT_TRUE(buttonDown);
}

TEST_F(InputTest, TargetsHonourVisibilityAndPointerFlags) {
    // The mark covers 90..100 × 0..10 on the stage. That is beyond a's right edge at 60, so when b
    // drops out nothing else lies under (95, 5) but the stage.
    auto mark = std::make_shared<Shape>();  // plain content of b, drawn over the right end
    mark->graphics().beginFill(0);
    mark->graphics().drawRect(50, 0, 10, 10);
    b->addChild(mark);

    struct Case {
        const char* what;
        std::function<void()> setup;
        double x, y;
        const char* target;
    };
    const Case cases[] = {
        {"topmost wins", [] {}, 50, 10, "b"},
        {"a Shape targets its container", [] {}, 95, 5, "b"},
        {"empty space is the stage", [] {}, 150, 10, "stage"},
        {"disabled b lets the pointer through", [&] { b->setMouseEnabled(false); }, 50, 10, "a"},
        {"disabled b's own content passes too", [&] { b->setMouseEnabled(false); }, 95, 5, "stage"},
        {"invisible b", [&] { b->setVisible(false); }, 50, 10, "a"},
        {"no mouseChildren: the container", [&] { box->setMouseChildren(false); }, 50, 10, "box"},
        {"no mouseChildren and disabled", [&] {
             box->setMouseChildren(false);
             box->setMouseEnabled(false);
         }, 50, 10, "stage"},
        {"disabled box still lets children take it", [&] { box->setMouseEnabled(false); }, 50, 10, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one tree, so each begins by undoing what earlier ones switched off. A
        // new case that changes another flag or object needs its reset here too.
        for (auto* s : {a.get(), b.get(), box.get()}) {
            s->setMouseEnabled(true);
            s->setVisible(true);
        }
        box->setMouseChildren(true);
        c.setup();
        EXPECT_EQ(targetName(c.x, c.y), c.target);
    }
}

// Hit testing skips subtrees by bounds it keeps between moves: every kind of change that
// moves a subtree's bounds must be seen by the next hit.
TEST_F(InputTest, HitsFollowChangesMadeSinceTheLastHit) {
    auto inner = named<DrawingContainer>("inner");
    auto deep = panel("deep", {0, 0, 10, 10});
    inner->addChild(deep);
    box->addChild(inner);
    auto hairline = named<Shape>("hairline");
    hairline->graphics().lineStyle(0);
    hairline->graphics().moveTo(0, 300);
    hairline->graphics().lineTo(100, 300);
    box->addChild(hairline);

    struct Case {
        const char* what;
        std::function<void()> change;
        double x, y;
        const char* before;
        const char* after;
    };
    // The changes pile up from case to case and are not undone, so the order matters. For example,
    // inner moves to x = 600 before late is added at y = 100, and the turn by 90° then maps late's
    // y range 100..110 to 600 - 110 = 490 up to 500 on the stage, where 495 finds it.
    const Case cases[] = {
        {"content grows", [&] { a->graphics().drawRect(0, 0, 200, 40); }, 150, 10, "stage", "a"},
        {"a child moves", [&] { b->setX(250); }, 260, 10, "stage", "b"},
        {"a child grows by scale", [&] { b->setScaleX(2); }, 350, 10, "stage", "b"},
        {"a nested child moves", [&] { deep->setY(500); }, 5, 505, "stage", "deep"},
        {"its container moves", [&] { inner->setX(600); }, 605, 505, "stage", "deep"},
        {"a child is added", [&] { inner->addChild(panel("late", {0, 100, 10, 10})); }, 605, 105, "stage", "late"},
        {"a turned child", [&] { inner->setRotation(90); }, 495, 5, "stage", "late"},
        {"a hairline's edge", [] {}, 50, 300.4, "box", "box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This lookup is more than a check of the starting point: it makes the dispatcher work out
        // its bounds before the change, so that stale ones would show up in the second lookup. The
        // hairline case changes nothing; it needs the bounds of a line with thickness 0 to reach
        // at least 0.4 beyond its path.
        EXPECT_EQ(targetName(c.x, c.y), c.before);
        c.change();
        EXPECT_EQ(targetName(c.x, c.y), c.after);
    }
}

TEST_F(InputTest, StoppingPropagationEndsTheEventsWay) {
    listenAll({PointerEvent::CLICK});
    // Added after the recording listener on b. It ends the bubbling, so box and stage hear
    // nothing.
    b->addEventListener(PointerEvent::CLICK, [](Event& e) { e.stopPropagation(); });
    inject->click(50, 10);
    EXPECT_EQ(record.entries(), (Entries{{"click", "b"}}));  // b's other listener still hears it

    record.clear();
    // The last argument registers for the capture phase, in which the event passes box on its way
    // down to b. Stopping it there keeps it from b as well, so the record stays empty.
    box->addEventListener(PointerEvent::CLICK, [](Event& e) { e.stopImmediatePropagation(); }, true);
    inject->click(50, 10);
    EXPECT_TRUE(record.entries().empty());  // stopped while capturing at box
}

TEST_F(InputTest, DragFollowsThePointerWithinItsBounds) {
    auto knob = panel("knob", {10, 10, 10, 10});
    box->setX(100);  // the bounds are in the knob's parent's space
    box->addChild(knob);
    knob->addEventListener(PointerEvent::MOUSE_DOWN, [&](Event&) {
        // A height of 0 pins y to 10, while x may run from 0 to 50. The rect is a local of this
        // listener, yet the moves after it returns are still held to it.
        Rect limits{0, 10, 50, 0};  // a horizontal track
        knob->startDrag(false, &limits);
    });
    knob->addEventListener(PointerEvent::MOUSE_UP, [&](Event&) { knob->stopDrag(); });

    inject->press(115, 15);  // 5, 5 inside the knob
    EXPECT_TRUE(knob->dragging());
    struct Step {
        double x, y, knobX, knobY;
    };
    // The knob's x is the pointer's x - 100 for box - 5 for the grip, held to 0..50. So 125 gives
    // 20, 190 gives 85 and is cut to 50, and 60 gives -45 and is raised to 0. The last step shows
    // that the grip is not lost after the pointer has been outside the track.
    const Step steps[] = {{125, 40, 20, 10}, {190, 15, 50, 10}, {60, 0, 0, 10}, {130, 15, 25, 10}};
    for (const Step& s : steps) {
        inject->move(s.x, s.y);
        EXPECT_EQ(knob->x(), s.knobX);
        EXPECT_EQ(knob->y(), s.knobY);
    }
    // The release has to land on the knob, because its own mouseUp listener ends the drag. At x =
    // 25 it covers 125..135 on the stage, so 130 hits it.
    inject->release(130, 15);
    EXPECT_FALSE(knob->dragging());
    inject->move(170, 15);
    EXPECT_EQ(knob->x(), 25);
}

TEST_F(InputTest, DragWithLockCenterPutsTheOriginUnderThePointer) {
    a->startDrag(true);
    EXPECT_EQ(stage().input().dragTarget(), a.get());
    inject->move(33, 44);
    EXPECT_EQ(a->x(), 33);
    EXPECT_EQ(a->y(), 44);
    // Starting this drag ends the one on a. Without lockCenter b keeps its distance to the
    // pointer, which stands at 33, so the move to 43 shifts b by 10, from 40 to 50, although the
    // pointer is not over it.
    b->startDrag(false);  // one drag at a time
    EXPECT_FALSE(a->dragging());
    inject->move(43, 44);
    EXPECT_EQ(a->x(), 33);
    EXPECT_EQ(b->x(), 50);
    b->stopDrag();
}

TEST_F(InputTest, KeysGoToTheFocusAndFocusChangesAreAnnounced) {
    listenAll({KeyEvent::KEY_DOWN, FocusEvent::FOCUS_IN, FocusEvent::FOCUS_OUT});
    std::uint32_t code = 0, charCode = 0;
    bool shift = false;
    stage().addEventListener(KeyEvent::KEY_DOWN, [&](Event& e) {
        auto& k = static_cast<KeyEvent&>(e);
        code = k.keyCode();
        charCode = k.charCode();
        shift = k.shiftKey();
    });
    // With no focus set, the stage itself receives the key.
    stage().input().keyDown('A', 'A', KeyShift);
    EXPECT_EQ(record.entries(), (Entries{{"keyDown", "stage"}}));
    EXPECT_EQ(code, 'A');
    EXPECT_EQ(charCode, 'A');
    EXPECT_TRUE(shift);

    record.clear();
    stage().setFocus(a.get());
    stage().input().keyDown(Keyboard::ENTER, 13);
    // Moving the focus from a to b sends the whole focusOut, with its bubbling, before the
    // focusIn. The earlier step from no focus to a has no focusOut at all.
    stage().setFocus(b.get());
    EXPECT_EQ(record.entries(), (Entries{{"focusIn", "a"},
                                         {"focusIn", "box"},
                                         {"focusIn", "stage"},
                                         {"keyDown", "a"},
                                         {"keyDown", "box"},
                                         {"keyDown", "stage"},
                                         {"focusOut", "a"},
                                         {"focusOut", "box"},
                                         {"focusOut", "stage"},
                                         {"focusIn", "b"},
                                         {"focusIn", "box"},
                                         {"focusIn", "stage"}}));

    record.clear();
    box->removeChild(*b);  // the focus leaves with the object
    EXPECT_EQ(stage().focus(), nullptr);
    // box and stage still hear the focusOut although b is being taken out of box, so the event has
    // to follow the way b had before its removal.
    EXPECT_EQ(record.entries(), (Entries{{"focusOut", "b"}, {"focusOut", "box"}, {"focusOut", "stage"}}));
}

TEST_F(InputTest, PressingGivesFocusOnlyToObjectsThatTakeIt) {
    std::string typed;
    b->setFocusOnPress(true);
    // Text is appended, so the check holds whether the injector sends it in one event or in
    // several.
    b->addEventListener(TextEvent::TEXT_INPUT, [&](Event& e) { typed += static_cast<TextEvent&>(e).text(); });
    stage().setFocus(a.get());
    inject->click(10, 10);  // a does not take focus by pressing; focus set by the program stays
    EXPECT_EQ(stage().focus(), a.get());
    inject->click(90, 10);
    EXPECT_EQ(stage().focus(), b.get());
    inject->type("hé");
    EXPECT_EQ(typed, "hé");
    // Pressing the empty stage clears the focus here because b takes focus by pressing. In the
    // earlier click on a, the focus was on an object without that flag, and it stayed.
    inject->click(150, 90);  // pressing elsewhere takes it from such an object
    EXPECT_EQ(stage().focus(), nullptr);
}

TEST_F(InputTest, TouchesHaveTheirOwnOverOutAndTap) {
    listenAll({TouchEvent::TOUCH_BEGIN, TouchEvent::TOUCH_END, TouchEvent::TOUCH_TAP, TouchEvent::TOUCH_OVER,
               TouchEvent::TOUCH_OUT, TouchEvent::TOUCH_ROLL_OVER, TouchEvent::TOUCH_ROLL_OUT});
    std::vector<int> ids;
    b->addEventListener(TouchEvent::TOUCH_BEGIN, [&](Event& e) { ids.push_back(static_cast<TouchEvent&>(e).touchPointID()); });
    inject->touchBegin(7, 90, 10);
    inject->touchBegin(8, 150, 10);  // a second finger on the empty stage
    EXPECT_EQ(ids, (std::vector<int>{7}));
    // The second finger is lifted before the record is cleared, so what follows belongs to finger
    // 7 alone. Lifting one finger must not end the other's touch.
    inject->touchEnd(8, 150, 10);
    record.clear();
    // The finger has slid from (90, 10) to (95, 15) but is still on b, so it counts as a tap. A
    // finger that is lifted is no longer over anything, so out and roll-out events follow the tap;
    // as with the mouse, the stage gets no roll event.
    inject->touchEnd(7, 95, 15);
    EXPECT_EQ(record.entries(), (Entries{{"touchEnd", "b"},
                                         {"touchEnd", "box"},
                                         {"touchEnd", "stage"},
                                         {"touchTap", "b"},
                                         {"touchTap", "box"},
                                         {"touchTap", "stage"},
                                         {"touchOut", "b"},
                                         {"touchOut", "box"},
                                         {"touchOut", "stage"},
                                         {"touchRollOut", "b"},
                                         {"touchRollOut", "box"}}));
    EXPECT_EQ(stage().input().hoverTarget(), nullptr);  // the mouse pointer never moved
}

TEST_F(InputTest, HandCursorOverButtons) {
    b->setButtonMode(true);
    inject->move(90, 10);
    EXPECT_TRUE(stage().input().handCursor());
    // At x = 10 only a lies under the pointer, and it has no button mode, so the cursor must
    // change back on this move.
    inject->move(10, 10);
    EXPECT_FALSE(stage().input().handCursor());
}

}  // namespace
}  // namespace platform::testing
