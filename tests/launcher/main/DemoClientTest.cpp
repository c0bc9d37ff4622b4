#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/display/InputDispatcher.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/testing/InputInjector.h"
#include "tests/launcher/main/LauncherFixture.h"

namespace {

using launcher_tests::LauncherFixture;

// The example client VEMO.wexa handed off by the launcher.
class DemoClientTest : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        standardApp();
        std::ifstream file(DEMO_CLIENT_MODULE, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        const std::string text = bytes.str();
        const platform::Bytes module(text.begin(), text.end());
        writeInstallArchive({{"VEMO/VEMO.wexa", text}, {"VEMO/VEMO.wexa.sig", sign(module)}});
    }
    std::string shown(const char* name) const {
        const auto root = std::dynamic_pointer_cast<platform::DisplayObjectContainer>(main_->mainRoot());
        const auto field = std::dynamic_pointer_cast<platform::TextField>(root->getChildByName(name));
        return field ? field->text() : "<none>";
    }
};

TEST_F(DemoClientTest, ShowsTheBridgeAndItsExitButtonQuitsWithZero) {
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    const std::string bridge = shown("bridgeText");
    for (const char* key : {"DocumentUrl = \"VEMO\"", "DocAppId = 12", "bLocal = false", "father", "napath"})
        EXPECT_NE(bridge.find(key), std::string::npos) << key;
    // Its push client id request comes back through the launcher's forwarding.
    fake_.report("Received_Getui_ClientId", "cid-9");
    ASSERT_TRUE(runUntil([this] { return shown("receivedText").find("cid-9") != std::string::npos; }));

    platform::testing::InputInjector input(stage_->stage());
    input.click(900 + 110, 220 + 32);  // the exit button
    EXPECT_TRUE(loop().quitRequested());
    EXPECT_EQ(loop().exitCode(), 0);
}

}  // namespace
