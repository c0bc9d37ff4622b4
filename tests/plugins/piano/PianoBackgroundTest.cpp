/*
 * Checks how the piano's background sizes its two parts, band and body, from one given width. The
 * parts do not exist until the background is on the stage, so a width given earlier has to be kept
 * and applied then.
 */
#include <gtest/gtest.h>

#include "PianoFixture.h"
#include "platform/display/Stage.h"
#include "plugins/piano/PianoBackground.h"
#include "toolkit/bitmapui/HxMirrorBox.h"
#include "toolkit/bitmapui/HxMirrorLoop.h"

namespace plugins::piano {
namespace {

using PianoBackgroundTest = testing::PianoFixture;

TEST_F(PianoBackgroundTest, AWidthGivenBeforeTheStageIsAppliedWhenThePartsAreBuilt) {
    auto background = std::make_shared<PianoBackground>();
    background->resize(500);
    EXPECT_FALSE(background->band());
    stage_->addChild(background);
    ASSERT_TRUE(background->band() && background->body());
    EXPECT_EQ(background->band()->width(), 635);  // never narrower
    EXPECT_EQ(background->band()->height(), 115);
    // The body is 10 narrower than the band, 5 on either side: 635 gives 625, and 1335 gives 1325
    // below.
    EXPECT_EQ(background->body()->width(), 625);
    EXPECT_EQ(background->body()->height(), 340);
    EXPECT_EQ(background->body()->x(), 5);
    EXPECT_EQ(background->body()->y(), 100);

    background->resize(1335);
    stage_.advance(50);
    EXPECT_EQ(background->band()->width(), 1335);
    EXPECT_EQ(background->body()->width(), 1325);
    // Skinned from the piano's pictures: the band is drawn across its whole width.
    EXPECT_NEAR(background->band()->getBounds(background.get()).width, 1335, 1);
}

}  // namespace
}  // namespace plugins::piano
