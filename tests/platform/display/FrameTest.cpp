/*
 * Checks when the stage sends enterFrame and render events, using a headless clock that the tests
 * move forward by hand. The fixture sets the frame rate, and listeners added through count write
 * "type:name" entries into a vector local to the test, so both the number and the order of events
 * can be compared. Time adds up over the advance calls of a test, so an expectation depends on all
 * the advances before it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "DisplayTestSupport.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/DrawingContainer.h"

namespace platform::testing {
namespace {

class FrameTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        stage().setFrameRate(20);  // a tick every 50 ms
    }
    // The listener holds object and log by reference and type as a bare pointer, so all three must
    // stay alive while a tick can still reach it.
    static void count(DisplayObject& object, const char* type, std::vector<std::string>& log) {
        object.addEventListener(type, [&log, &object, type](Event&) { log.push_back(std::string(type) + ":" + object.name()); });
    }
};

TEST_F(FrameTest, EnterFrameReachesListenersOnAndOffStageAtTheStageRate) {
    auto onStage = named<DrawingContainer>("on");
    auto offStage = named<DrawingContainer>("off");
    stage().addChild(onStage);
    std::vector<std::string> log;
    count(*onStage, DisplayEvent::ENTER_FRAME, log);
    count(*offStage, DisplayEvent::ENTER_FRAME, log);

    headless().advance(49);
    EXPECT_TRUE(log.empty());
    headless().advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"enterFrame:on", "enterFrame:off"}));
    // Takes the clock from 50 to 150, so the ticks at 100 and 150 each add two entries to the two
    // already logged.
    headless().advance(100);
    EXPECT_EQ(log.size(), 6u);

    offStage->removeEventListeners(DisplayEvent::ENTER_FRAME);
    headless().advance(50);
    EXPECT_EQ(log.size(), 7u);
    EXPECT_EQ(log.back(), "enterFrame:on");
}

TEST_F(FrameTest, AListenerMayDestroyObjectsStillWaitingForTheirTick) {
    auto first = named<DrawingContainer>("first");
    auto second = std::make_shared<DrawingContainer>();
    int secondTicks = 0;
    // second has no other owner, so this reset destroys it in the middle of the tick, before its
    // own turn. The dispatch must cope with a listener's object vanishing while it is still going
    // through them.
    first->addEventListener(DisplayEvent::ENTER_FRAME, [&](Event&) { second.reset(); });
    second->addEventListener(DisplayEvent::ENTER_FRAME, [&](Event&) { ++secondTicks; });
    headless().advance(50);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondTicks, 0);
}

TEST_F(FrameTest, RenderFollowsEnterFrameOnceAfterInvalidate) {
    auto shown = named<DrawingContainer>("shown");
    auto hidden = named<DrawingContainer>("offstage");
    stage().addChild(shown);
    std::vector<std::string> log;
    count(*shown, DisplayEvent::ENTER_FRAME, log);
    count(*shown, DisplayEvent::RENDER, log);
    count(*hidden, DisplayEvent::RENDER, log);

    headless().advance(50);
    EXPECT_EQ(log, (std::vector<std::string>{"enterFrame:shown"}));
    stage().invalidate();
    // Two ticks pass, at 100 and 150, but one invalidate() yields one render, right after the
    // enterFrame at 100. The off-stage object listens for render too and adds nothing.
    headless().advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"enterFrame:shown", "enterFrame:shown", "render:shown",
                                             "enterFrame:shown"}));
}

// With nothing listening and nothing invalidated no tick is scheduled; a listener or an
// invalidate() brings ticks back on the stage's grid (every 50 ms), for as long as needed.
TEST_F(FrameTest, AnIdleStageSchedulesNoFrameTicks) {
    auto drawing = named<DrawingContainer>("s");
    stage().addChild(drawing);
    headless().advance(120);
    EXPECT_EQ(loop().nextFrameDue(), std::nullopt);

    std::vector<std::string> log;
    count(*drawing, DisplayEvent::ENTER_FRAME, log);
    // The clock stands at 120 and the next multiple of 50 is 150. A tick counted from the moment
    // of listening would be due at 170 instead.
    EXPECT_EQ(loop().nextFrameDue(), 150);
    headless().advance(100);
    EXPECT_EQ(log.size(), 2u);  // at 150 and 200
    drawing->removeEventListeners(DisplayEvent::ENTER_FRAME);
    headless().advance(50);  // 270: the tick at 250 finds nobody listening
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(loop().nextFrameDue(), std::nullopt);

    count(*drawing, DisplayEvent::RENDER, log);
    headless().advance(25);  // 295
    stage().invalidate();
    EXPECT_EQ(loop().nextFrameDue(), 300);
    // Runs on to 795, far past the tick at 300, to show that the render listener alone keeps no
    // ticks going once the invalidation is used up.
    headless().advance(500);
    EXPECT_EQ(log, (std::vector<std::string>{"enterFrame:s", "enterFrame:s", "render:s"}));
    EXPECT_EQ(loop().nextFrameDue(), std::nullopt);

    // Changes on a stage without a window need no drawing, so no ticks go on for them.
    drawing->setX(40);
    headless().advance(500);
    EXPECT_EQ(loop().nextFrameDue(), std::nullopt);
}

}  // namespace
}  // namespace platform::testing
