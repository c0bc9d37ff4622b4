/*
 * Checks the stage's own rules: how its design size maps to a window and back, which stage counts
 * as current, and what it refuses. The fixture supplies a 200 x 100 stage, and some tests create
 * further stages beside it.
 */
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "platform/core/Error.h"

namespace platform::testing {
namespace {

class StageTest : public DisplayTest {};

TEST_F(StageTest, WindowTransformStretchesTheDesignSizeOverTheWindow) {
    struct Case {
        int width, height;
        Matrix expected;  // over the 200 × 100 stage
    };
    // The axes scale independently, without keeping proportions: 400 / 200 is 2 and 300 / 100 is
    // 3, so stage point (30, 40) lands at (60, 120).
    const Case cases[] = {
        {400, 300, {2, 0, 0, 3, 0, 0}},
        {200, 100, {1, 0, 0, 1, 0, 0}},
        {100, 400, {0.5, 0, 0, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 1000 + c.height);
        EXPECT_EQ(stage().windowTransform(c.width, c.height), c.expected);
        Point window = c.expected.apply(Point{30, 40});
        Point back = stage().windowToStage(window, c.width, c.height);
        EXPECT_NEAR(back.x, 30, 1e-9);
        EXPECT_NEAR(back.y, 40, 1e-9);
    }
}

TEST_F(StageTest, CurrentIsTheNewestLiveStage) {
    EXPECT_EQ(Stage::current(), &stage());
    {
        Stage second(10, 10);
        EXPECT_EQ(Stage::current(), &second);
        EXPECT_EQ(second.stage(), &second);
    }
    // Once the newer stage is destroyed, the older one becomes current again.
    EXPECT_EQ(Stage::current(), &stage());
    EXPECT_THROW(Stage(0, 10), Error);
}

TEST_F(StageTest, StageCannotBecomeAChild) {
    auto other = std::make_shared<Stage>(10, 10);
    EXPECT_THROW(stage().addChild(other), Error);
}

}  // namespace
}  // namespace platform::testing
