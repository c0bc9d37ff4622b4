/*
 * Pins down what a plug-in gets from the base component when it overrides nothing. A small panel
 * with a known drawing is sized, given its identity and setup data, and read back through both the
 * typed methods and the dynamic get, set and call interface. A resize listener attached before
 * each test records the announced sizes, which lets the tests check the order of storing and
 * announcing as well as the values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Error.h"
#include "platform/core/Event.h"
#include "platform/display/Stage.h"
#include "plugin_sdk/PluginComponent.h"

namespace plugin_sdk {
namespace {

using platform::Bytes;
using platform::Value;

// A plug-in that draws a 120 × 80 panel at (10, 20) and overrides nothing of the contract.
class PanelPlugin : public PluginComponent {
public:
    // The drawing starts away from the origin so that its natural size, 120 × 80, differs from its
    // right and bottom edges at 130 and 100.
    PanelPlugin() {
        graphics().beginFill(0x336699);
        graphics().drawRect(10, 20, 120, 80);
        graphics().endFill();
    }
};

class PluginComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin_->addEventListener(PluginComponent::RESIZE, [this](platform::Event&) {
            // Reads the size while the event is being dispatched, so the component must have
            // stored the new size before it announces it.
            sizesAnnounced_.push_back({plugin_->width(), plugin_->height()});
        });
    }

    std::shared_ptr<PanelPlugin> plugin_ = std::make_shared<PanelPlugin>();
    std::vector<std::pair<double, double>> sizesAnnounced_;
};

TEST_F(PluginComponentTest, BaseGivesNoBufferAndIgnoresUpdates) {
    EXPECT_EQ(plugin_->getData(), std::nullopt);
    plugin_->update(Bytes{0, 0, 0, 1, 0, 0});  // even a malformed blob is ignored
    plugin_->update(Bytes{});
    EXPECT_EQ(plugin_->getData(), std::nullopt);
    EXPECT_EQ(plugin_->sdkVersion(), 2);
    EXPECT_FALSE(plugin_->bindUI());
}

TEST_F(PluginComponentTest, StoresWhatTheHostGives) {
    plugin_->setPluginSDKID("lesson-3/protractor");
    plugin_->setPluginOwner(-7);
    Value payload = Value::map();
    plugin_->setup({4, 12, payload});
    EXPECT_EQ(plugin_->pluginSDKID(), "lesson-3/protractor");
    EXPECT_EQ(plugin_->pluginOwner(), -7);
    EXPECT_EQ(plugin_->setupData().version, 4);
    EXPECT_EQ(plugin_->setupData().classId, 12);
    EXPECT_EQ(plugin_->setupData().data, payload);
}

TEST_F(PluginComponentTest, ZeroSizeTakesTheNaturalSizeAndAnnouncesResize) {
    EXPECT_EQ(plugin_->width(), 0);  // until the host sizes it
    plugin_->setSize(0, 0);
    ASSERT_EQ(sizesAnnounced_.size(), 1u);
    // The drawing's bounds, not counting the empty space left of and above it.
    EXPECT_EQ(sizesAnnounced_[0], std::make_pair(120.0, 80.0));

    plugin_->setSize(300, 0);
    EXPECT_EQ(sizesAnnounced_.back(), std::make_pair(300.0, 80.0));
    // Each zero is resolved on its own axis and from the drawing: the width goes back to 120, not
    // to the 300 set just before.
    plugin_->setSize(0, 45);
    EXPECT_EQ(sizesAnnounced_.back(), std::make_pair(120.0, 45.0));
    EXPECT_EQ(sizesAnnounced_.size(), 3u);
}

TEST_F(PluginComponentTest, SizeIsTheStoredOneNotTheDrawnOne) {
    plugin_->setSize(50, 40);
    EXPECT_EQ(plugin_->width(), 50);
    EXPECT_EQ(plugin_->height(), 40);
    EXPECT_EQ(plugin_->scaleX(), 1);  // sizing does not stretch the drawing
    // The qualified call reaches the base class's measured width, which still reports the drawing
    // and not the stored 50.
    EXPECT_EQ(plugin_->DrawingContainer::width(), 120);
}

TEST_F(PluginComponentTest, NamedMembersReachTheContract) {
    platform::Object& object = *plugin_;
    // The panel class does not supply a name of its own, so the base's is reported.
    EXPECT_EQ(object.className(), "PluginComponent");
    EXPECT_TRUE(object.call("getData").isNull());
    object.set("pluginSDKID", "p1");
    // A fractional number is cut to an integer, so 3.9 is stored as 3 and not rounded to 4.
    object.set("pluginOwner", 3.9);
    EXPECT_EQ(plugin_->pluginSDKID(), "p1");
    EXPECT_EQ(plugin_->pluginOwner(), 3);
    // The dynamic call follows the same zero rule as the typed one, giving the natural width of
    // 120 beside the explicit 60.
    object.call("setSize", {0, 60});
    EXPECT_EQ(object.get("width"), Value(120));
    EXPECT_EQ(object.get("_height"), Value(60));
    EXPECT_FALSE(object.get("bindUI").toBool());
    EXPECT_THROW(object.set("width", 10), platform::Error);  // read-only in the contract
    // A string is not converted to bytes. The wrong argument type throws, even though the base
    // ignores the content of real updates.
    EXPECT_THROW(object.call("update", {"not bytes"}), platform::Error);

    // A dynamic caller passes the setup data as a map, whose entries must end up in the typed
    // fields and be readable again by name.
    Value record = Value::map();
    record.set("version", 2);
    record.set("classId", 9);
    object.call("setup", {record});
    EXPECT_EQ(plugin_->setupData().classId, 9);
    EXPECT_EQ(object.get("_setupData").get("version"), Value(2));
}

}  // namespace
}  // namespace plugin_sdk
