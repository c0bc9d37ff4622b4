/*
 * Exercises the loading-screen module purely by name: the tests call methods on the loaded root
 * and read its children back, so no header of the module is needed. The module is loaded while the
 * fixture object is built, which gtest does anew for each test. The first two tests look at the
 * picture number and the texts without a stage; the last one puts the screen on a headless stage
 * and compares rendered pixels.
 */
#include <gtest/gtest.h>

#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/host/ModuleLoader.h"
#include "platform/testing/HeadlessStage.h"

namespace {

// The loading-screen module as the launcher sees it: a root reached by name.
class LoadingScreenTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::Object> screen_ = platform::ModuleLoader::loadFile(UPGRADE_MODULE);

    int picture() const { return screen_->get("proBar").asObject()->get("currentFrame").toInt(); }
    std::string field(const char* name) const { return screen_->get(name).as<platform::TextField>()->text(); }
};

TEST_F(LoadingScreenTest, UpdateProShowsOnePicturePerPercent) {
    EXPECT_EQ(screen_->get("proBar").asObject()->get("totalFrames").toInt(), 100);
    screen_->call("UpdatePro", {37});
    EXPECT_EQ(picture(), 37);
    EXPECT_EQ(field("jinduTF"), "37%");
    // Without an argument the method falls back to 7 percent and still writes the text.
    screen_->call("UpdatePro");
    EXPECT_EQ(picture(), 7);
    EXPECT_EQ(field("jinduTF"), "7%");
    // With false as second argument the bar moves to 50 but the text stays, so the 7% of the call
    // before must still stand.
    screen_->call("UpdatePro", {50, false});
    EXPECT_EQ(picture(), 50);
    EXPECT_EQ(field("jinduTF"), "7%");
    screen_->call("UpdatePro", {0});
    EXPECT_EQ(picture(), 0);
    EXPECT_EQ(field("jinduTF"), "0%");
}

TEST_F(LoadingScreenTest, ChangInfoAndChangJinDuReplaceTheirText) {
    screen_->call("ChangInfo", {"first"});
    screen_->call("ChangInfo", {"second"});
    EXPECT_EQ(field("TipsInfo"), "second");
    screen_->call("ChangJinDu", {"42%"});
    EXPECT_EQ(field("jinduTF"), "42%");
}

TEST_F(LoadingScreenTest, BarPicturesDiffer) {
    platform::testing::HeadlessStage stage;
    stage->addChild(std::dynamic_pointer_cast<platform::DisplayObject>(screen_));
    // Rendered at 10 and 90 percent, the bar's row differs in the filled part.
    screen_->call("UpdatePro", {10});
    const auto low = stage.render();
    screen_->call("UpdatePro", {90});
    const auto high = stage.render();
    const auto bar = screen_->get("proBar").as<platform::DisplayObject>();
    const int y = static_cast<int>(bar->y()) + 12;
    // 400 pixels in lies between the filled lengths for 10 and 90 percent, so its colour must
    // change, while 20 pixels in must look the same in both pictures.
    const int x = static_cast<int>(bar->x()) + 400;
    EXPECT_NE(low->getPixel(x, y), high->getPixel(x, y));
    EXPECT_EQ(low->getPixel(static_cast<int>(bar->x()) + 20, y), high->getPixel(static_cast<int>(bar->x()) + 20, y));
}

}  // namespace
