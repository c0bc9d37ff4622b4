#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "launcher/Main.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/host/Application.h"
#include "tests/launcher/main/LauncherFixture.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using launcher_tests::LauncherFixture;
using launcher_tests::TestArchive;

class MainScreenTest : public LauncherFixture {
protected:
    int picture(const platform::Object& screen) const {
        return screen.get("proBar").asObject()->get("currentFrame").toInt();
    }
    std::string field(const platform::Object& screen, const char* name) const {
        return screen.get(name).as<platform::TextField>()->text();
    }
};

TEST_F(MainScreenTest, DisplaySetUpIsAppliedWhateverTheStageWas) {
    stage_.reset();
    stage_.emplace(1024, 768);
    auto& stage = stage_->stage();
    stage.setFrameRate(60);
    stage.setQuality(platform::RenderQuality::Low);
    platform::Application::keepAwake(false);
    standardApp();
    launch();
    EXPECT_EQ(stage.stageWidth(), 1280);
    EXPECT_EQ(stage.stageHeight(), 800);
    EXPECT_EQ(stage.frameRate(), 30);
    EXPECT_EQ(stage.quality(), platform::RenderQuality::Best);
    EXPECT_TRUE(platform::Application::keepingAwake());
    platform::Application::keepAwake(false);
}

// The label is made with the loading screen; while that screen shows the messages the label
// stays empty, already in its place.
TEST_F(MainScreenTest, StatusLabelIsCreatedCentredInItsFont) {
    standardApp();
    // An empty answer keeps the launcher waiting, which lets the test see that no label exists
    // before the permission arrives.
    permissionAnswer_ = "";
    launch();
    EXPECT_EQ(main_->statusLabel(), nullptr);
    fake_.report("Received_Permission_Status", "granted");
    ASSERT_TRUE(runUntil([this] { return main_->statusLabel() != nullptr; }));
    const auto& label = *main_->statusLabel();
    EXPECT_EQ(label.defaultTextFormat().font, "微软雅黑");
    EXPECT_EQ(label.defaultTextFormat().size, 30);
    EXPECT_EQ(label.width(), 800);
    EXPECT_EQ(label.y(), 750);
    EXPECT_EQ(label.text(), "");
    // Centring goes by the width of the text, not by the label's 800 pixels. The difference is cut
    // to an int and then halved: a text 301.5 wide gives 978.5, then 978, then x = 489.
    EXPECT_EQ(label.x(), static_cast<int>(1280 - label.textWidth()) >> 1);
    EXPECT_GT(label.x(), 0);
    // Above the loading screen.
    const auto screen = std::dynamic_pointer_cast<platform::DisplayObject>(main_->loadingScreen());
    ASSERT_TRUE(screen);
    // A higher child index is drawn later, so the label covers the loading screen.
    EXPECT_GT(main_->getChildIndex(label), main_->getChildIndex(*screen));
}

// The loading screen shows the download's percentages and the messages, and is off the
// display when the main module's MainInfo runs.
TEST_F(MainScreenTest, LoadingScreenFollowsTheDownloadAndLeavesBeforeTheHandOff) {
    standardApp();
    replyUpdates(R"({"code":0,"data":[{"ver":26,"list":["lesson.zip"]}]})");
    const auto archive = TestArchive::make({{"VEMO/lesson.txt", std::string(3000, 'l')}});
    const std::string bytes(archive.begin(), archive.end());
    // The two halves arrive 100 ms apart, which leaves a moment when the download has begun but is
    // not yet at 100 percent.
    server_.serveSlow("/vidaroda/12/26/lesson.zip", {bytes.substr(0, bytes.size() / 2), bytes.substr(bytes.size() / 2)},
                      std::chrono::milliseconds(100));
    launch();
    ASSERT_TRUE(runUntil([this] { return main_->loadingScreen() != nullptr; }));
    // The launcher lets go of the loading screen at the hand-off, so the test keeps its own
    // pointer to read the final texts afterwards.
    const auto screen = main_->loadingScreen();
    ASSERT_TRUE(runUntil([&] { return field(*screen, "TipsInfo") == "正在下载中..."; }));
    // The loop does not run between reading the picture and reading the text, so both must stem
    // from the same progress step.
    const int firstPicture = picture(*screen);
    EXPECT_LT(firstPicture, 100);
    EXPECT_EQ(field(*screen, "jinduTF"), std::to_string(firstPicture) + "%");

    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_EQ(picture(*screen), 100);
    EXPECT_EQ(field(*screen, "jinduTF"), "100%");
    EXPECT_EQ(field(*screen, "TipsInfo"), "更新完毕，当前版本号: 2.0.26");
    const auto display = std::dynamic_pointer_cast<platform::DisplayObject>(screen);
    EXPECT_EQ(display->parent(), nullptr);
    EXPECT_EQ(main_->mainRoot()->get("fatherChildrenAtMainInfo").toInt(), 1);  // the status label alone
    EXPECT_EQ(main_->loadingScreen(), nullptr);
}

}  // namespace
