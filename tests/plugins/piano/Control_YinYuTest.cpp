/*
 * Drives the piano panel on a headless stage, by pointer input and by direct calls, and checks the
 * window over the miniature, the strip of keys built from it and the records the panel sends out.
 * Input reaches the panel through the stage; the panel then changes rect, rect_width and key1 and
 * dispatches USERDATA, which settings_ collects for comparison. Time moves when a test advances
 * the stage, so the times in key records can be compared exactly.
 */
#include <gtest/gtest.h>

#include "PianoFixture.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "plugins/piano/Control_YinYu.h"
#include "plugins/piano/KeyBoardSim.h"
#include "plugins/piano/PictureButton.h"

namespace plugins::piano {
namespace {

class Control_YinYuTest : public testing::PianoFixture {
protected:
    void SetUp() override {
        stage_->addChild(panel_);
        settings_.listenTo(*panel_, MyEvent::USERDATA);
        panel_->addEventListener(Control_YinYu::CHANGE, [this](platform::Event&) { ++changes_; });
        stage_.advance(50);  // a frame draws the window
    }
    // Expected record of a settings change: key number, time and state stay 0 because no key is
    // involved.
    UserData settings(double sustain, double width, double x) const { return {0, 0, 0, sustain, width, x}; }
    // Keys are named by their code, so the name of child 0 tells where the strip begins; std::stoi
    // throws if that name is not a number.
    std::uint32_t firstCode() const { return std::uint32_t(std::stoi(panel_->key1->getChildAt(0)->name())); }

    std::shared_ptr<Control_YinYu> panel_ = std::make_shared<Control_YinYu>();
    testing::Heard settings_;
    int changes_ = 0;
};

TEST_F(Control_YinYuTest, StartsWithTwoOctavesFromTheFirstC) {
    EXPECT_EQ(panel_->rect_width, 132);
    EXPECT_EQ(panel_->rect->x(), 0);
    EXPECT_EQ(panel_->key1->keyCount(), 24u);
    EXPECT_EQ(panel_->key1->y(), 100);
    EXPECT_EQ(panel_->group().at(0).toNumber(), 2);
    EXPECT_GT(changes_, 0);  // every frame
    EXPECT_EQ(panel_->getChildAt(panel_->numChildren() - 1), panel_->rect);
}

TEST_F(Control_YinYuTest, WidenAndNarrowRebuildTheStripAndAnnounceTheSettings) {
    // An octave is 66 wide on the miniature and 12 keys on the strip, so 132 + 66 = 198 goes with
    // 36 keys.
    click(lowerMiddle(*panel_->Yinyu_Add));
    EXPECT_EQ(panel_->rect_width, 198);
    EXPECT_EQ(panel_->rect->x(), 19);  // a release at 0 snaps to the first C
    EXPECT_EQ(panel_->key1->keyCount(), 36u);
    EXPECT_EQ(firstCode(), 3u);
    EXPECT_EQ(panel_->key1->y(), 101);
    ASSERT_EQ(settings_.records().size(), 1u);
    EXPECT_EQ(settings_.records()[0], settings(0, 198, 19));

    panel_->narrow();
    // The first call goes from 198 back to 132; this one changes nothing, as two octaves are the
    // least width.
    panel_->narrow();
    EXPECT_EQ(panel_->rect_width, 132);
    EXPECT_EQ(panel_->key1->keyCount(), 24u);
}

TEST_F(Control_YinYuTest, WideningIsCutAtTheMiniaturesEnd) {
    panel_->rect->setX(19);
    panel_->rect_width = 396;
    panel_->widen();
    // 396 + 66 = 462 still fits. Another 66 would make 528, so the next step is cut to 463.
    EXPECT_EQ(panel_->rect_width, 462);
    panel_->widen();
    EXPECT_EQ(panel_->rect_width, 463);
    // 19 + 463 is within 493; at 85 the window would run past it and is pulled back.
    panel_->rect->setX(100);
    panel_->mouseUpHandler();
    EXPECT_EQ(panel_->rect->x(), 493 - 463 - 66);
}

// A white key is 63 wide and the miniature's scale is 0.15, so it takes 9.45 there. Nine white
// keys lie before the C of code 15, which puts that C at 85.05, hence 85. The drag moves the
// window by 250 - 150 = 100, and the release pulls it back to that C.
TEST_F(Control_YinYuTest, ADragReleasedAt100SnapsTo85) {
    const platform::Point grab{150, 40};
    press(grab);
    EXPECT_TRUE(panel_->dragging());
    stage_.input().pointerMove(200, 40);
    stage_.input().pointerMove(250, 40);
    EXPECT_EQ(panel_->rect->x(), 100);
    release({250, 40});
    EXPECT_FALSE(panel_->dragging());
    EXPECT_EQ(panel_->rect->x(), 85);
    EXPECT_EQ(firstCode(), 15u);
    EXPECT_EQ(panel_->key1->keyCount(), 24u);
    ASSERT_FALSE(settings_.records().empty());
    EXPECT_EQ(settings_.records().back(), settings(0, 132, 85));
}

TEST_F(Control_YinYuTest, ADragThatLeavesTheWindowEndsWhereTheButtonIsReleased) {
    press({150, 40});
    stage_.input().pointerMove(700, 40);  // one fast move: the window stops at 361, the pointer runs on
    EXPECT_EQ(panel_->rect->x(), 493 - 132);
    stage_.input().pointerMove(690, 90);
    release({690, 90});
    EXPECT_FALSE(panel_->dragging());
    // The C of code 63 has 37 white keys before it: 37 * 9.45 = 349.65, hence 350. The release
    // snaps here from the limit of 361.
    EXPECT_EQ(panel_->rect->x(), 350);
    EXPECT_EQ(firstCode(), 63u);
    ASSERT_FALSE(settings_.records().empty());
    EXPECT_EQ(settings_.records().back(), settings(0, 132, 350));
    stage_.input().pointerMove(200, 40);
    EXPECT_EQ(panel_->rect->x(), 350) << "the window follows the pointer after the release";
}

TEST_F(Control_YinYuTest, ApplyKeepsZeroWhereReleaseSnapsItToTheFirstC) {
    panel_->rectshow();
    EXPECT_EQ(panel_->rect->x(), 0);
    // Position 0 and the snapped 19 both give a strip that begins at code 3, so the rect's x is
    // what tells the two paths apart.
    EXPECT_EQ(firstCode(), 3u);
    EXPECT_TRUE(settings_.data.empty());  // applying announces nothing
    panel_->mouseUpHandler();
    EXPECT_EQ(panel_->rect->x(), 19);
    EXPECT_EQ(settings_.data.size(), 1u);
}

TEST_F(Control_YinYuTest, SustainToggleHidesItsButtonAndReachesTheStrip) {
    const auto at = lowerMiddle(*panel_->Yan_yin);
    click(at);
    EXPECT_FALSE(panel_->Yan_yin->visible());
    EXPECT_EQ(panel_->yanyin_radio, 1);
    EXPECT_EQ(panel_->key1->yanyin(), 1);
    click(at);  // now on the button beneath
    EXPECT_TRUE(panel_->Yan_yin->visible());
    EXPECT_EQ(panel_->key1->yanyin(), 0);
    ASSERT_EQ(settings_.records().size(), 2u);
    // The window is still at 0 in both records: toggling sustain announces the settings without
    // snapping, unlike widening.
    EXPECT_EQ(settings_.records()[0], settings(1, 132, 0));
    EXPECT_EQ(settings_.records()[1], settings(0, 132, 0));
}

TEST_F(Control_YinYuTest, KeyEventsOfTheStripBecomeRecords) {
    panel_->yanyin_open();
    // Forgets what was heard so far. The listener captured the address of settings_, so it stays
    // attached and keeps filling this same object.
    settings_ = {};
    // With the 50 ms of SetUp this brings the clock to 1000, the time in both records below.
    stage_.advance(950);
    const auto key = lowerMiddle(*panel_->key1->getSpByCode(15));
    press(key);
    release(key);
    ASSERT_EQ(settings_.records().size(), 2u);
    // Key numbers are the code plus one, so code 15 is reported as 16. The sustain, width and x of
    // the panel follow the three key values.
    EXPECT_EQ(settings_.records()[0], (UserData{16, 1000, 1, 1, 132, 0}));
    EXPECT_EQ(settings_.records()[1], (UserData{16, 1000, 0, 1, 132, 0}));
}

TEST_F(Control_YinYuTest, TheMiniatureShowsTheWholeKeyboardAtAFifteenth) {
    const auto miniature = std::dynamic_pointer_cast<platform::DisplayObject>(panel_->getChildByName("bmp"));
    ASSERT_TRUE(miniature);
    EXPECT_EQ(miniature->x(), 100);
    const auto shown = miniature->getBounds(panel_.get());
    EXPECT_EQ(shown.width, 492);  // 3276 * 0.15, rounded up
    EXPECT_EQ(shown.height, 51);
    const auto image = stage_.render();
    auto red = [&](int x, int y) { return (image->getPixel(x, y) >> 16) & 0xFF; };
    // Right of the window: the black key of code 25 (x 921.69 to 968.69 on the keyboard),
    // and the lower part of the white key beneath it.
    EXPECT_GT(red(236, 55), 0xC0u);
    // On the stage the black key spans 100 + 921.69 * 0.15 = 238.25 to 245.30, so x 241 is on it
    // and x 236 just left of it.
    EXPECT_LT(red(241, 30) + 80, red(236, 55));
}

}  // namespace
}  // namespace plugins::piano
