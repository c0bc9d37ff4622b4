/*
 * Exercises what the toolkit's components share, using small test widgets: entry animations,
 * placement relative to a parent, adoption of siblings, script calls, sizing and redrawing, member
 * access and release. Where time matters, a test sets up a widget and calls tick() itself, so
 * results are read at exact tick counts. The move list, the script caller and the style settings
 * belong to the toolkit and not to one widget, so tests that use them count on finding them in
 * their initial state.
 */
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "ToolkitTest.h"
#include "platform/core/DynamicObject.h"
#include "platform/core/Error.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/bitmapui/NSEditor.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::Value;
using platform::ValueList;
using ::testing::ElementsAre;

class HxComponentTest : public ToolkitTest {
protected:
    // Position is set before the widget joins the stage. The stage keeps a reference besides the
    // returned one, so a test that wants the widget released has to drop both.
    std::shared_ptr<TestWidget> widgetOnStage(double x = 0, double y = 0) {
        auto w = std::make_shared<TestWidget>();
        w->setX(x);
        w->setY(y);
        stage().addChild(w);
        return w;
    }
    // A new buffer on each call, so a second setup() brings different pieces even though their
    // size is the same.
    static HxComponent::ResourceList oneSkin() { return {std::make_shared<platform::PixelBuffer>(8, 8)}; }
};

// --- entry animation

struct MoveCase {
    const char* what;
    std::int32_t action;
    double x, y, alpha;       // where it starts
    double startX, startY;    // where it rests
    double afterX, afterY, afterAlpha;  // after the first tick
};

class EntryAnimationTest : public HxComponentTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(EntryAnimationTest, FirstTickCoversOneFifthOrSnaps) {
    const MoveCase& c = GetParam();
    auto w = widgetOnStage(c.x, c.y);
    w->setAlpha(c.alpha);
    w->startX = c.startX;
    w->startY = c.startY;
    w->setMoveAction(c.action);
    HxComponent::addMoveList(w);
    tick();
    EXPECT_DOUBLE_EQ(w->x(), c.afterX) << c.what;
    EXPECT_DOUBLE_EQ(w->y(), c.afterY) << c.what;
    EXPECT_NEAR(w->alpha(), c.afterAlpha, 1e-9) << c.what;
    // Still listed even when this tick snapped it: an entry leaves the list in the tick after it
    // has arrived.
    EXPECT_EQ(HxComponent::moveListSize(), 1u) << c.what;
}

// A step covers a fifth of the distance left: from 0 to a rest of 100 gives 20, from 200 gives 200
// - 20 = 180, and alpha from 0 gives 0.2. At 150 MOVE_LEFT is already past 100 and snaps there.
// The alpha case and the last one check that coordinates not driven by the action keep their
// values although they differ from the rest.
INSTANTIATE_TEST_SUITE_P(
    Actions, EntryAnimationTest,
    ::testing::Values(MoveCase{"left", HxComponent::MOVE_LEFT, 0, 5, 1, 100, 5, 20, 5, 1},
                      MoveCase{"left, placed past its rest", HxComponent::MOVE_LEFT, 150, 5, 1, 100, 5, 100, 5, 1},
                      MoveCase{"right", HxComponent::MOVE_RIGHT, 200, 5, 1, 100, 5, 180, 5, 1},
                      MoveCase{"down", HxComponent::MOVE_DOWN, 5, 200, 1, 5, 100, 5, 180, 1},
                      MoveCase{"up", HxComponent::MOVE_UP, 5, 0, 1, 5, 100, 5, 20, 1},
                      MoveCase{"alpha, away from its rest", HxComponent::MOVE_ALPHA, 7, 9, 0, 0, 0, 7, 9, 0.2},
                      MoveCase{"none", HxComponent::MOVE_NONE, 0, 0, 1, 100, 100, 0, 0, 1},
                      MoveCase{"left leaves y alone", HxComponent::MOVE_LEFT, 0, 0, 1, 100, 50, 20, 0, 1}));

// The distance left shrinks to 0.8 of itself per tick: 100, 80, 64, 51.2, hence x at 20, 36 and
// 48.8. After tick 20 x is about 98.85, which rounds up to 99 only; tick 21 reaches about 99.08,
// rounds up to 100 and is set to the rest.
TEST_F(HxComponentTest, MoveLeftSnapsOnceAbove99AndLeavesTheListOnTheNextTick) {
    auto w = widgetOnStage(0, 0);
    w->startX = 100;
    w->startY = 0;
    w->setMoveAction(HxComponent::MOVE_LEFT);
    HxComponent::addMoveList(w);
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i) {
        tick();
        seen.push_back(w->x());
    }
    EXPECT_THAT(seen, ElementsAre(20, 36, ::testing::DoubleNear(48.8, 1e-9)));
    int ticks = 3;
    while (w->x() != 100 && ticks < 100) {
        const double before = w->x();
        tick();
        ++ticks;
        if (w->x() != 100) {
            EXPECT_LE(w->x(), 99) << "x rose above 99 without snapping (from " << before << ")";
        }
    }
    EXPECT_EQ(ticks, 21);  // 100 * (1 - 0.8^21) is the first value above 99
    EXPECT_EQ(HxComponent::moveListSize(), 1u);
    tick();
    EXPECT_EQ(HxComponent::moveListSize(), 0u);
    // The emptied list also takes the enterFrame listener off.
    EXPECT_FALSE(HxComponent::me()->hasEventListener("enterFrame"));
}

// Each direction snaps in the first tick in which the coordinate rounded towards its rest
// (up when it grows, down when it shrinks) reaches the rest, or at once when placed past
// it, and leaves the list in the tick after. A fractional rest shows the rounding: 100.5
// is reached from below once x passes 100.
struct SnapCase {
    const char* what;
    std::int32_t action;
    double from, rest;
    int ticksToRest;
};

class EntrySnapTest : public HxComponentTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(EntrySnapTest, SnapsWithinOnePixelAndLeavesOnTheNextTick) {
    const SnapCase& c = GetParam();
    const bool horizontal = c.action == HxComponent::MOVE_LEFT || c.action == HxComponent::MOVE_RIGHT;
    // Judged by the coordinate and not by the name: MOVE_LEFT raises x and MOVE_UP raises y
    // towards the rest, while MOVE_RIGHT and MOVE_DOWN lower them.
    const bool growing = c.action == HxComponent::MOVE_LEFT || c.action == HxComponent::MOVE_UP;
    auto w = horizontal ? widgetOnStage(c.from, 7) : widgetOnStage(7, c.from);
    w->startX = horizontal ? c.rest : 7;
    w->startY = horizontal ? 7 : c.rest;
    w->setMoveAction(c.action);
    HxComponent::addMoveList(w);
    const auto moving = [&] { return horizontal ? w->x() : w->y(); };
    const auto still = [&] { return horizontal ? w->y() : w->x(); };
    int ticks = 0;
    while (moving() != c.rest && ticks < 100) {
        tick();
        ++ticks;
        if (moving() == c.rest) break;
        // Not snapped yet: short of the rest even when rounded towards it.
        if (growing) EXPECT_LT(std::ceil(moving()), c.rest) << c.what << " tick " << ticks;
        else EXPECT_GT(std::floor(moving()), c.rest) << c.what << " tick " << ticks;
    }
    EXPECT_EQ(ticks, c.ticksToRest) << c.what;
    EXPECT_EQ(still(), 7) << c.what;
    EXPECT_EQ(HxComponent::moveListSize(), 1u) << c.what;
    tick();
    EXPECT_EQ(HxComponent::moveListSize(), 0u) << c.what;
}

// After 23 ticks towards 100.5 x is near 99.91 and rounds up to 100, still short; after 24 it is
// near 100.03 and rounds up to 101, past the rest. Downwards to 99.5 mirrors this: 100.09 rounds
// down to 100, then 99.97 to 99. A start on the far side of the rest snaps in tick 1.
INSTANTIATE_TEST_SUITE_P(
    Directions, EntrySnapTest,
    ::testing::Values(SnapCase{"left", HxComponent::MOVE_LEFT, 0, 100, 21},
                      SnapCase{"right", HxComponent::MOVE_RIGHT, 200, 100, 21},
                      SnapCase{"up", HxComponent::MOVE_UP, 0, 100, 21},
                      SnapCase{"down", HxComponent::MOVE_DOWN, 200, 100, 21},
                      SnapCase{"left to a fractional rest", HxComponent::MOVE_LEFT, 0, 100.5, 24},
                      SnapCase{"down to a fractional rest", HxComponent::MOVE_DOWN, 200, 99.5, 24},
                      SnapCase{"left, placed past its rest", HxComponent::MOVE_LEFT, 150, 100, 1},
                      SnapCase{"right, placed past its rest", HxComponent::MOVE_RIGHT, 50, 100, 1},
                      SnapCase{"up, placed past its rest", HxComponent::MOVE_UP, 150, 100, 1},
                      SnapCase{"down, placed past its rest", HxComponent::MOVE_DOWN, 50, 100, 1}));

// What is missing from full opacity shrinks to 0.8 of itself per tick: about 0.0115 after 20 ticks
// and 0.0092 after 21, where alpha is set to 1. Arrival is judged by alpha, with the position left
// out.
TEST_F(HxComponentTest, FadeReachesOneThenLeavesWhateverItsPosition) {
    auto w = widgetOnStage(30, 40);
    w->setAlpha(0);
    w->setMoveAction(HxComponent::MOVE_ALPHA);
    HxComponent::addMoveList(w);
    int ticks = 0;
    while (w->alpha() != 1 && ticks < 100) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 21);  // 0.8^21 is the first power at or below 0.01
    EXPECT_EQ(HxComponent::moveListSize(), 1u);
    tick();
    EXPECT_EQ(HxComponent::moveListSize(), 0u);
}

TEST_F(HxComponentTest, ComponentWithoutActionStaysListedAndTheTickKeepsRunning) {
    auto w = widgetOnStage(0, 0);
    w->startX = 10;
    w->startY = 10;
    // With no action there is no arrival that would remove the entry, so it stays as long as the
    // widget lives, and the listener with it.
    HxComponent::addMoveList(w);
    tick(10);
    EXPECT_EQ(w->x(), 0);
    EXPECT_EQ(HxComponent::moveListSize(), 1u);
    EXPECT_TRUE(HxComponent::me()->hasEventListener("enterFrame"));
    // Both strong references go, the stage's and the test's. The list must not own its entries, or
    // the widget would live on and the size below would stay 1.
    stage().removeChild(*w);
    w.reset();  // a released component drops out of the list
    tick();
    EXPECT_EQ(HxComponent::moveListSize(), 0u);
}

// --- relative position and adoption

TEST_F(HxComponentTest, RelativePositionUsesTheParentsLogicalSize) {
    // The factors apply to the size set by setSize(), although nothing is drawn: 0.5 of 400 gives
    // x 200 and 0.25 of 300 gives y 75.
    auto parent = widgetOnStage();
    parent->setSize(400, 300);
    auto child = std::make_shared<TestWidget>();
    child->setX(7);
    child->setY(8);
    child->setRelPos("0.5", "0.25");  // no parent yet: only recorded
    EXPECT_EQ(child->x(), 7);
    EXPECT_EQ(child->relx(), "0.5");
    parent->addChild(child);
    child->setRelPos(child->relx(), child->rely());
    EXPECT_EQ(child->x(), 200);
    EXPECT_EQ(child->y(), 75);

    child->setRelPos("", "");
    EXPECT_EQ(child->relx(), "0.5");
    EXPECT_EQ(child->rely(), "0.25");

    // The axes are handled separately: y still moves to 0.5 * 300 = 150.
    child->setRelPos("abc", "0.5");  // not a number: x stays
    EXPECT_EQ(child->x(), 200);
    EXPECT_EQ(child->y(), 150);
}

TEST_F(HxComponentTest, AutoFixUsesTheBoundsOfEverythingShown) {
    auto backdrop = std::make_shared<platform::DrawingContainer>();
    backdrop->graphics().beginFill(0x336699);
    backdrop->graphics().drawRect(0, 0, 600, 400);
    stage().addChild(backdrop);
    auto parent = widgetOnStage();
    // Half of this size would be 5; with the third argument true the factors use the 600 x 400
    // drawn by the backdrop, giving 300 and 200.
    parent->setSize(10, 10);
    auto child = std::make_shared<TestWidget>();
    parent->addChild(child);
    child->setRelPos("0.5", "0.5", true);
    EXPECT_EQ(child->x(), 300);
    EXPECT_EQ(child->y(), 200);
}

// The panel covers x from 10 up to but not including 110, so 109 is taken and 110 is not; a
// position exactly on the left or top edge counts as inside. The containers have no content, so
// their position decides. Adopted children get panel coordinates, 109 - 10 = 99, and so keep their
// place on screen.
TEST_F(HxComponentTest, Add2MeAdoptsSiblingsWhosePositionLiesUnderIt) {
    auto host = std::make_shared<platform::DrawingContainer>();
    stage().addChild(host);
    auto inside = std::make_shared<platform::DrawingContainer>();
    inside->setX(10);
    inside->setY(10);
    auto alsoInside = std::make_shared<platform::DrawingContainer>();
    alsoInside->setX(109);
    alsoInside->setY(60);
    auto onRightEdge = std::make_shared<platform::DrawingContainer>();
    onRightEdge->setX(110);
    onRightEdge->setY(50);
    host->addChild(inside);
    host->addChild(onRightEdge);
    host->addChild(alsoInside);
    auto panel = std::make_shared<TestWidget>();
    panel->setX(10);
    panel->setY(10);
    panel->setSize(100, 100);
    host->addChild(panel);

    panel->add2Me();
    ASSERT_EQ(panel->numChildren(), 2);
    EXPECT_EQ(panel->getChildAt(0), inside);  // stacking order kept
    EXPECT_EQ(panel->getChildAt(1), alsoInside);
    EXPECT_EQ(inside->x(), 0);
    EXPECT_EQ(inside->y(), 0);
    EXPECT_EQ(alsoInside->x(), 99);
    EXPECT_EQ(onRightEdge->parent(), host.get());
    EXPECT_EQ(onRightEdge->x(), 110);
}

TEST_F(HxComponentTest, Add2MeWithoutParentWaitsUntilItIsOnStage) {
    auto sibling = std::make_shared<platform::DrawingContainer>();
    sibling->setX(20);
    sibling->setY(20);
    stage().addChild(sibling);
    auto panel = std::make_shared<TestWidget>();
    panel->setSize(50, 50);
    // There is no parent whose children could be searched, so the work waits for addedToStage; the
    // listener is gone once it has run.
    panel->add2Me();
    EXPECT_EQ(panel->numChildren(), 0);
    stage().addChild(panel);
    EXPECT_EQ(panel->numChildren(), 1);
    EXPECT_FALSE(panel->hasEventListener("addedToStage"));
}

// --- scripts

struct ScriptCase {
    const char* script;
    bool called;
    std::vector<std::string> args;
};

class ScriptTest : public HxComponentTest, public ::testing::WithParamInterface<ScriptCase> {};

// The first word names the member to call, the second is split at commas into string arguments,
// and a third is dropped. A name the caller lacks is passed over without a log line, which the
// last check covers.
TEST_P(ScriptTest, SplitsWordsAndCommas) {
    auto caller = std::make_shared<platform::DynamicObject>();
    bool called = false;
    std::vector<std::string> args;
    caller->set("open", Value([&](const ValueList& a) {
                    called = true;
                    for (const auto& v : a) {
                        EXPECT_TRUE(v.isString());
                        args.push_back(v.toString());
                    }
                }));
    HxComponent::setCmdCaller(caller);
    TestWidget w;
    w.runScript(GetParam().script);
    EXPECT_EQ(called, GetParam().called);
    EXPECT_EQ(args, GetParam().args);
    EXPECT_TRUE(log().lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Words, ScriptTest,
                         ::testing::Values(ScriptCase{"open", true, {}}, ScriptCase{"open page2", true, {"page2"}},
                                           ScriptCase{"open a,b,c", true, {"a", "b", "c"}},
                                           ScriptCase{"open a,b ignored", true, {"a", "b"}},
                                           ScriptCase{"close a", false, {}}));

TEST_F(HxComponentTest, ScriptProblemsAreLoggedNotRaised) {
    TestWidget w;
    // Needs a start without a caller; an empty script gives the same line later even with one set.
    w.runScript("open");
    EXPECT_TRUE(log().contains("[HxComponent] script is null or cmd_caller is not defined."));
    auto caller = std::make_shared<platform::DynamicObject>();
    caller->set("boom", Value([](const ValueList&) -> Value { throw platform::Error("it broke"); }));
    HxComponent::setCmdCaller(caller);
    log().clear();
    w.runScript("");
    EXPECT_TRUE(log().contains("[HxComponent] script is null or cmd_caller is not defined."));
    w.runScript("boom 1");
    // The error thrown by the handler ends as text in the log, its message after the member name,
    // and does not leave runScript().
    EXPECT_TRUE(log().contains("[HxComponent] can not call  boom it broke"));
}

// --- size, skins and redraws

TEST_F(HxComponentTest, SetSizeDrawsAtOnceOnlyWithSkins) {
    // Without pieces setSize() only records the size. setup() brings pieces but does not draw, and
    // the next setSize() draws at once, without a tick.
    TestWidget w;
    w.setSize(100, 50);
    EXPECT_EQ(w.draws, 0);
    EXPECT_EQ(w.width(), 100);
    w.setup(oneSkin());
    EXPECT_EQ(w.draws, 0);
    w.setSize(120, 60);
    EXPECT_EQ(w.draws, 1);
    w.unsetup();
    EXPECT_FALSE(w.resource().has_value());
    w.setSize(10, 10);
    EXPECT_EQ(w.draws, 1);
}

// A size that changes nothing over the pieces already drawn draws nothing; new pieces, a
// new size or a pending redraw still draw.
TEST_F(HxComponentTest, SetSizeThatChangesNothingDoesNotDrawAgain) {
    TestWidget w;
    w.setup(oneSkin());
    w.setSize(120, 60);
    w.setSize(120, 60);
    EXPECT_EQ(w.draws, 1);
    w.setSize(121, 60);
    EXPECT_EQ(w.draws, 2);
    w.setup(oneSkin());
    w.setSize(121, 60);
    EXPECT_EQ(w.draws, 3) << "new pieces are drawn at the same size";
    // No tick runs in this test, so the pending redraw is carried out by setSize() itself.
    w.invalidate();
    w.setSize(121, 60);
    EXPECT_EQ(w.draws, 4) << "a redraw was asked for";
}

// setSize() fixes what width() and height() report, while trueWidth() and trueHeight() measure the
// drawing: 300 x 80 here against 100 x 50.
TEST_F(HxComponentTest, LogicalSizeIsNotTheDrawnBounds) {
    TestWidget w;
    w.graphics().beginFill(0xFF0000);
    w.graphics().drawRect(0, 0, 300, 80);
    w.setSize(100, 50);
    EXPECT_EQ(w.width(), 100);
    EXPECT_EQ(w.height(), 50);
    EXPECT_EQ(w.trueWidth(), 300);
    EXPECT_EQ(w.trueHeight(), 80);
}

TEST_F(HxComponentTest, RedrawsAreCoalescedIntoTheNextTick) {
    auto w = widgetOnStage();
    w->graphics().beginFill(0xFF0000);
    w->graphics().drawRect(0, 0, 30, 20);
    // Resize events are counted as well: three requests must give one draw and one event.
    int resizes = 0;
    w->addEventListener("resize", [&](platform::Event&) { ++resizes; });
    w->invalidate();
    w->invalidate();
    w->invalidate();
    EXPECT_EQ(w->draws, 0);
    tick();
    EXPECT_EQ(w->draws, 1);
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(w->width(), 30);  // a logical size of 0 takes the drawn one
    EXPECT_EQ(w->height(), 20);
    tick(3);
    EXPECT_EQ(w->draws, 1);

    w->invalidate();
    w->unsetup();  // release cancels the pending redraw
    tick();
    EXPECT_EQ(w->draws, 1);
}

// --- class name, members, release

TEST_F(HxComponentTest, AClassWithoutItsOwnNameFails) {
    NamelessComponent nameless;
    try {
        (void)nameless.className();
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "[HxComponent] 子类必须覆盖get className方法！");
    }
    TestWidget a, b;
    TestPanel panel;
    EXPECT_TRUE(a.isSameClass(&b));
    EXPECT_FALSE(a.isSameClass(&panel));
    EXPECT_FALSE(a.isSameClass(nullptr));
}

// The $ names here are hidden from has(), and writing one with set() throws. NSEditor reaches
// them, and it in turn refuses an ordinary member such as label.
TEST_F(HxComponentTest, EditorMembersAreReachableOnlyThroughTheEditorScope) {
    TestWidget w;
    w.set("label", "hello");
    EXPECT_EQ(w.label, "hello");
    EXPECT_TRUE(w.has("x"));  // the display object's members are inherited
    EXPECT_FALSE(w.has("$note"));
    EXPECT_FALSE(w.has("$canEdit"));
    EXPECT_THROW(w.set("$note", "x"), platform::Error);

    EXPECT_TRUE(NSEditor::get(w, "$canEdit").toBool());
    NSEditor::set(w, "$canEdit", false);
    EXPECT_FALSE(NSEditor::get(w, "$canEdit").toBool());
    NSEditor::set(w, "$note", "for the editor");
    EXPECT_EQ(NSEditor::get(w, "$note").toString(), "for the editor");
    EXPECT_THROW(NSEditor::set(w, "label", "x"), platform::Error);
}

// The setting is read when a component is built, so the widget made before it was switched on
// keeps its pieces on leaving the stage. closeAutoDispose() opts a single component out.
TEST_F(HxComponentTest, AutoReleaseFollowsTheSettingAtConstruction) {
    auto before = widgetOnStage();
    before->setup(oneSkin());
    HxStyle::settings().autoRelease = true;
    auto released = widgetOnStage();
    released->setup(oneSkin());
    auto kept = widgetOnStage();
    kept->setup(oneSkin());
    kept->closeAutoDispose();

    stage().removeChild(*before);
    stage().removeChild(*released);
    stage().removeChild(*kept);
    EXPECT_TRUE(before->resource().has_value());
    EXPECT_FALSE(released->resource().has_value());
    EXPECT_TRUE(kept->resource().has_value());
    EXPECT_THAT(log().lines(), ElementsAre("【自动释放】: TestWidget"));
}

}  // namespace
}  // namespace halvern::bitmapui::testing
