#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/Sprite.h"

namespace platform::testing {
namespace {

class FrameTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        stage().setFrameRate(20);  // a tick every 50 ms
    }
    static void count(DisplayObject& object, const char* type, std::vector<std::string>& log) {
        object.addEventListener(type, [&log, &object, type](Event&) { log.push_back(std::string(type) + ":" + object.name()); });
    }
};

TEST_F(FrameTest, EnterFrameReachesListenersOnAndOffStageAtTheStageRate) {
    auto onStage = named<Sprite>("on");
    auto offStage = named<Sprite>("off");
    stage().addChild(onStage);
    std::vector<std::string> log;
    count(*onStage, DisplayEvent::ENTER_FRAME, log);
    count(*offStage, DisplayEvent::ENTER_FRAME, log);

    headless().advance(49);
    EXPECT_TRUE(log.empty());
    headless().advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"enterFrame:on", "enterFrame:off"}));
    headless().advance(100);
    EXPECT_EQ(log.size(), 6u);

    offStage->removeEventListeners(DisplayEvent::ENTER_FRAME);
    headless().advance(50);
    EXPECT_EQ(log.size(), 7u);
    EXPECT_EQ(log.back(), "enterFrame:on");
}

TEST_F(FrameTest, AListenerMayDestroyObjectsStillWaitingForTheirTick) {
    auto first = named<Sprite>("first");
    auto second = std::make_shared<Sprite>();
    int secondTicks = 0;
    first->addEventListener(DisplayEvent::ENTER_FRAME, [&](Event&) { second.reset(); });
    second->addEventListener(DisplayEvent::ENTER_FRAME, [&](Event&) { ++secondTicks; });
    headless().advance(50);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondTicks, 0);
}

TEST_F(FrameTest, RenderFollowsEnterFrameOnceAfterInvalidate) {
    auto shown = named<Sprite>("shown");
    auto hidden = named<Sprite>("offstage");
    stage().addChild(shown);
    std::vector<std::string> log;
    count(*shown, DisplayEvent::ENTER_FRAME, log);
    count(*shown, DisplayEvent::RENDER, log);
    count(*hidden, DisplayEvent::RENDER, log);

    headless().advance(50);
    EXPECT_EQ(log, (std::vector<std::string>{"enterFrame:shown"}));
    stage().invalidate();
    headless().advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"enterFrame:shown", "enterFrame:shown", "render:shown",
                                             "enterFrame:shown"}));
}

}  // namespace
}  // namespace platform::testing
