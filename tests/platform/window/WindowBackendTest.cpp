/*
 * Checks how the program decides between an SDL window and a headless one, and that screenshots
 * can be written from the headless one. A table first tests the display check with made-up
 * environments. The window tests then pass the display answer to create as an argument, so they do
 * not depend on the machine, and steer SDL through its driver variable. Whether a fallback took
 * place is read from the window's kind and from the captured log.
 */
#include "platform/host/WindowBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/host/SdlWindow.h"
#include "platform/host/SoundMixer.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/ScopedEnvironment.h"
#include "platform/testing/TempDir.h"

namespace platform {
namespace {

struct DisplayCase {
    std::map<std::string, std::string> environment;
    bool available;
};

// The quotes make a variable set to an empty value visible, which is a case of its own in the
// table.
void PrintTo(const DisplayCase& c, std::ostream* out) {
    for (const auto& [name, value] : c.environment) *out << name << "='" << value << "' ";
    *out << (c.available ? "available" : "none");
}

class DisplayTable : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTable, NeedsADisplayServerOrAChosenDriver) {
    const auto& env = GetParam().environment;
    // Behaves like getenv over the map: null for a name that is not set, otherwise a pointer into
    // the stored string. The process's real environment never comes into it.
    const auto lookup = [&env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(WindowBackend::displayAvailable(lookup), GetParam().available);
}

// One display server or a named SDL driver is enough, whichever driver it is. A variable that is
// set but empty counts as not set, and unrelated variables change nothing.
INSTANTIATE_TEST_SUITE_P(Environments, DisplayTable,
                         ::testing::Values(DisplayCase{{}, false}, DisplayCase{{{"DISPLAY", ":0"}}, true},
                                           DisplayCase{{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
                                           DisplayCase{{{"SDL_VIDEODRIVER", "dummy"}}, true},
                                           DisplayCase{{{"SDL_VIDEODRIVER", "kmsdrm"}}, true},
                                           DisplayCase{{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
                                           DisplayCase{{{"HOME", "/root"}, {"TERM", "xterm"}}, false}));

class WindowChoice : public testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        stage_ = std::make_unique<Stage>(320, 200);
    }
    void TearDown() override {
        stage_.reset();
        ManualClockTest::TearDown();
    }
    std::unique_ptr<Stage> stage_;
};

TEST_F(WindowChoice, HeadlessWhenAskedEvenWithADisplay) {
    // With the dummy driver and a display reported as present a window could open, so headless can
    // come just from the request.
    testing::ScopedEnvironment driver("SDL_VIDEODRIVER", "dummy");
    WindowRequest request;
    request.headless = true;
    auto window = WindowBackend::create(*stage_, request, true);
    EXPECT_TRUE(window->headless());
    EXPECT_FALSE(log().contains("[WindowBackend]"));  // asked for: nothing to report
    EXPECT_EQ(SoundMixer::current()->kind(), SoundMixer::Kind::Silent);  // no audio device either
}

TEST_F(WindowChoice, FallsBackToHeadlessWithoutADisplay) {
    // The request does not ask for headless; the false at the end reports that there is no
    // display.
    auto window = WindowBackend::create(*stage_, WindowRequest{}, false);
    EXPECT_TRUE(window->headless());
    EXPECT_TRUE(log().contains("[WindowBackend] no display"));
}

TEST_F(WindowChoice, OpensAnSdlWindowWhenVideoIsAvailable) {
    testing::ScopedEnvironment driver("SDL_VIDEODRIVER", "dummy");
    auto window = WindowBackend::create(*stage_, WindowRequest{}, true);
    ASSERT_FALSE(window->headless());
    // Not being headless does not say which kind of window it is, so the cast checks the type.
    auto* sdl = dynamic_cast<SdlWindow*>(window.get());
    ASSERT_NE(sdl, nullptr);
    EXPECT_NE(sdl->sdlWindow(), nullptr);
}

TEST_F(WindowChoice, FallsBackToHeadlessWhenSdlCannotStartVideo) {
    // The display is reported as present, so create gets as far as starting SDL and fails there on
    // the unknown driver name.
    testing::ScopedEnvironment driver("SDL_VIDEODRIVER", "no-such-driver");
    auto window = WindowBackend::create(*stage_, WindowRequest{}, true);
    EXPECT_TRUE(window->headless());
    EXPECT_TRUE(log().contains("[WindowBackend] cannot open a window"));
    // Built directly, the same window reports the failure as an Error, where create falls back and
    // logs it.
    EXPECT_THROW(SdlWindow(*stage_, WindowRequest{}), Error);
}

TEST_F(WindowChoice, ScreenshotIsAPngOfTheStage) {
    stage_->setColor(0x204080);
    auto mark = std::make_shared<Shape>();
    mark->graphics().beginFill(0xFFCC00);
    // The mark fills the last 20 × 20 pixels, up to (320, 200), so the point (310, 190) checked
    // below is its middle.
    mark->graphics().drawRect(300, 180, 20, 20);
    stage_->addChild(mark);
    auto window = WindowBackend::create(*stage_, true);

    testing::TempDir dir;
    const auto path = dir.file("shots/stage.png");  // the folder is created
    window->saveScreenshot(path);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration. The stream buffer
    // iterators take every byte as it is, whitespace included.
    const Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = ImageCodec::decode(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 320);
    EXPECT_EQ(image->height(), 200);
    EXPECT_EQ(image->getPixel32(10, 10), 0xFF204080u);
    EXPECT_EQ(image->getPixel32(310, 190), 0xFFFFCC00u);
}

TEST_F(WindowChoice, ScreenshotIntoAnUnwritablePlaceThrows) {
    testing::TempDir dir;
    // A plain file stands where a folder is needed, so the folder for the screenshot cannot be
    // made.
    std::ofstream(dir.file("file")) << "x";
    auto window = WindowBackend::create(*stage_, true);
    EXPECT_THROW(window->saveScreenshot(dir.file("file") / "shot.png"), Error);
}

}  // namespace
}  // namespace platform
