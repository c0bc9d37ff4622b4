/*
 * Checks how a stage maps onto a window and back, which stage counts as current while several are
 * alive, and which uses of a stage are refused with an Error.
 */
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "platform/core/Error.h"

namespace platform::testing {
namespace {

class StageTest : public DisplayTest {};

TEST_F(StageTest, WindowTransformFitsTheDesignSizeByScaleModeAndAlignment) {
    struct Case {
        StageScaleMode mode;
        StageAlign align;
        Matrix expected;  // for a 400 × 300 window over the 200 × 100 stage
    };
    // The window is 2 times as wide and 3 times as high as the stage. ShowAll takes the smaller
    // factor: 100 * 2 = 200 leaves 100 spare rows, 50 above when centred. NoBorder takes the
    // larger: 200 * 3 = 600 overhangs by 200, hence -100.
    const Case cases[] = {
        {StageScaleMode::ExactFit, StageAlign::TopLeft, {2, 0, 0, 3, 0, 0}},
        {StageScaleMode::ShowAll, StageAlign::TopLeft, {2, 0, 0, 2, 0, 0}},
        {StageScaleMode::ShowAll, StageAlign::Center, {2, 0, 0, 2, 0, 50}},
        {StageScaleMode::NoBorder, StageAlign::Center, {3, 0, 0, 3, -100, 0}},
        {StageScaleMode::NoScale, StageAlign::BottomRight, {1, 0, 0, 1, 200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.align));
        stage().setScaleMode(c.mode);
        stage().setAlign(c.align);
        EXPECT_EQ(stage().windowTransform(400, 300), c.expected);
        Point window = c.expected.apply(Point{30, 40});
        Point back = stage().windowToStage(window, 400, 300);
        EXPECT_NEAR(back.x, 30, 1e-9);
        EXPECT_NEAR(back.y, 40, 1e-9);
    }
}

TEST_F(StageTest, CurrentIsTheNewestLiveStage) {
    EXPECT_EQ(Stage::current(), &stage());
    {
        // The inner block ends this stage's life, after which the fixture's stage must be current
        // again.
        Stage second(10, 10);
        EXPECT_EQ(Stage::current(), &second);
        EXPECT_EQ(second.stage(), &second);
    }
    EXPECT_EQ(Stage::current(), &stage());
    EXPECT_THROW(Stage(0, 10), Error);
}

TEST_F(StageTest, StageCannotBecomeAChild) {
    auto other = std::make_shared<Stage>(10, 10);
    // The call compiles because a stage is itself a display object, so the refusal happens at run
    // time.
    EXPECT_THROW(stage().addChild(other), Error);
}

}  // namespace
}  // namespace platform::testing
