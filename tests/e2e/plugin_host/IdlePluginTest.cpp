/*
 * Loads each plug-in module onto a headless stage, sizes it, sets up its role and lets time pass,
 * then asks the stage which pixels changed. The first 500 ms absorb the initial drawing, and that
 * damage is taken and dropped. Three further takes, one per simulated second, must each come back
 * empty.
 */
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelRect.h"
#include "platform/host/ModuleLoader.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/LoopbackPort.h"
#include "plugin_sdk/IPluginSDK.h"

namespace {

// A plug-in that nobody touches changes nothing on screen: once it has drawn itself, its
// frame ticks damage no pixel, so a window has nothing to draw again.
struct IdleCase {
    const char* name;
    const char* module;
    // Picks setupTeach over setupStudent; it has no effect when sdkVersion() is below 2.
    bool teacher;
};

class IdlePluginTest : public ::testing::TestWithParam<IdleCase> {};

TEST_P(IdlePluginTest, DamagesNothingOnceDrawn) {
    platform::testing::HeadlessStage stage(1280, 800);
    const auto root = platform::ModuleLoader::loadFile(GetParam().module);
    const auto display = std::dynamic_pointer_cast<platform::DisplayObject>(root);
    const auto plugin = std::dynamic_pointer_cast<plugin_sdk::IPluginSDK>(root);
    ASSERT_TRUE(display && plugin);
    // The piano's key link goes to a port nothing listens on.
    if (root->has("keyLinkPort")) root->set("keyLinkPort", platform::testing::freeLoopbackPort());
    stage->addChild(display);
    plugin->setSize(1000, 700);
    if (plugin->sdkVersion() >= 2) {
        if (GetParam().teacher) plugin->setupTeach();
        else plugin->setupStudent();
    }
    stage.advance(500);
    const platform::PixelRect whole{0, 0, 1280, 800};
    // Without this take the initial drawing would still be pending and fail the loop's first
    // check.
    stage->takeDamage(platform::Matrix{}, whole);
    for (int second = 0; second < 3; ++second) {
        stage.advance(1000);
        const auto damage = stage->takeDamage(platform::Matrix{}, whole);
        // The message dereferences damage only when the expectation fails, which is when a
        // rectangle exists.
        EXPECT_FALSE(damage) << "second " << second << ": " << damage->width << " x " << damage->height << " damaged";
    }
}

// The last argument supplies each test's name suffix, which GoogleTest requires to be unique and
// free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(Modules, IdlePluginTest,
                         ::testing::Values(IdleCase{"PianoTeacher", PIANO_MODULE_PATH, true},
                                           IdleCase{"PianoStudent", PIANO_MODULE_PATH, false},
                                           IdleCase{"ProtractorTeacher", PROTRACTOR_MODULE_PATH, true},
                                           IdleCase{"ConvexLens", CONVEX_LENS_MODULE_PATH, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
