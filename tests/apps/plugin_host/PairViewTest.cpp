// The side-by-side view draws its copies only when something on them changed, so that an
// unchanged pair lets the event loop idle.
#include <gtest/gtest.h>

#include "PairView.h"
#include "platform/display/Stage.h"
#include "platform/testing/InputInjector.h"
#include "platform/testing/ManualClockTest.h"

namespace plugin_host {
namespace {

class PairViewTest : public platform::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The relay stays out of the way: only what the test does changes a copy.
        pair_ = std::make_unique<PairView>(PROTRACTOR_MODULE, 400, 300, 3'600'000);
        pair_->followFrames();
        settle();
    }
    void TearDown() override {
        pair_.reset();
        ManualClockTest::TearDown();
    }
    // Lets the copies finish what starting them began, then takes the shown stage's damage
    // as a window would after drawing it.
    void settle() {
        advance(1000);
        pair_->stage().takeDamage({}, {0, 0, pair_->stage().stageWidth(), pair_->stage().stageHeight()});
    }

    std::unique_ptr<PairView> pair_;
};

TEST_F(PairViewTest, UnchangedPairDrawsNothingAndLetsTheLoopIdle) {
    const auto drawn = pair_->copiesDrawn();
    advance(5000);
    EXPECT_EQ(pair_->copiesDrawn(), drawn);
    EXPECT_FALSE(pair_->stage().hasDamage());
    EXPECT_FALSE(loop().nextFrameDue().has_value());
}

TEST_F(PairViewTest, InputOnOneCopyRedrawsItAtTheNextFrameThenIdlesAgain) {
    const auto drawn = pair_->copiesDrawn();
    // On the teacher's copy: the protractor's vertex, then its first arm.
    platform::testing::InputInjector input(pair_->stage());
    input.click(200, 150);
    input.click(300, 150);
    EXPECT_EQ(pair_->copiesDrawn(), drawn);  // drawn at the frame tick, not at once
    advance(200);
    EXPECT_GT(pair_->copiesDrawn(), drawn);
    EXPECT_TRUE(pair_->stage().hasDamage());  // the window is told to draw the new frame

    settle();
    const auto after = pair_->copiesDrawn();
    advance(5000);
    EXPECT_EQ(pair_->copiesDrawn(), after);
    EXPECT_FALSE(loop().nextFrameDue().has_value());
}

}  // namespace
}  // namespace plugin_host
