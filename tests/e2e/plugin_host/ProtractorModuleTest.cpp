#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/display/DisplayObject.h"
#include "platform/host/ModuleLoader.h"
#include "platform/testing/ManualClockTest.h"
#include "plugin_sdk/IPluginSDK.h"

namespace {

using ProtractorModuleTest = platform::testing::ManualClockTest;

// The module file as the host loads it: its root is the plug-in, reached through the
// contract of the shared library, and each load makes a new copy.
TEST_F(ProtractorModuleTest, RootIsAVersionTwoPluginCopyPerLoad) {
    const auto first = platform::ModuleLoader::loadFile(PROTRACTOR_MODULE_PATH);
    const auto second = platform::ModuleLoader::loadFile(PROTRACTOR_MODULE_PATH);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->className(), "Test5");
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::DisplayObject>(first));

    const auto plugin = std::dynamic_pointer_cast<plugin_sdk::IPluginSDK>(first);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->sdkVersion(), 2);
    EXPECT_EQ(plugin->getData(), (platform::Bytes{0, 0, 0, 0}));

    // By name too, as hosts that work with named members do.
    plugin->update({0, 0, 0, 1, 0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 200, 0, 0, 0, 100, 0, 0, 0, 200, 0, 0, 0, 200});
    advance(17);
    const auto label = first->get("lbl").as<platform::Object>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->get("text").toString(), "45\u00B0");
    EXPECT_EQ(second->get("lbl").as<platform::Object>()->get("text").toString(), "");
}

}  // namespace
