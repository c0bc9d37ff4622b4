#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/NotificationSource.h"
#include "platform/core/Subscription.h"
#include "platform/core/Value.h"

namespace platform {
class DisplayObject;
class DisplayContainer;
class Object;
class Stage;
}  // namespace platform

namespace plugin_sdk {
class IPluginSDK;
}

namespace plugin_host {

enum class Role { Teacher, Student };

const char* roleName(Role role);

// One copy of a plug-in, loaded from its module file and used only through the contract:
// its root must be a display object that implements IPluginSDK. The copy logs the
// "resize" (when the size changes) and "close" it announces, naming itself by its label.
class PluginCopy {
public:
    // A named member every copy made from now on is given as it is loaded, before it is
    // shown (a host setting such as the piano's "keyLinkPort"); loading a plug-in without
    // the member raises platform::Error, since the setting was asked for.
    static void presetMember(std::string name, platform::Value value);

    // Raises platform::Error when the module cannot be loaded or is no plug-in.
    PluginCopy(const std::string& moduleFile, std::string label);
    ~PluginCopy();
    PluginCopy(const PluginCopy&) = delete;
    PluginCopy& operator=(const PluginCopy&) = delete;

    // What the host does with a plug-in, in this order: show it, size it (0 takes the
    // plug-in's own size), switch it into its role (version 2 only).
    void addTo(platform::DisplayContainer& parent);
    void setSize(double width, double height);
    void switchRole(Role role);
    // All three on a stage of its own, which then takes the copy's size.
    void showOn(platform::Stage& stage, double width, double height, Role role);
    // The stage takes the copy's size now; whether that changed it.
    bool fitStage(platform::Stage& stage) const;

    std::optional<platform::Bytes> getData();
    // Raises platform::Error when the plug-in refuses the blob.
    void update(const platform::Bytes& blob);

    double width() const;
    double height() const;
    // Called after every "resize" the plug-in announces (the size may be unchanged).
    void onResize(std::function<void()> then) { onResize_ = std::move(then); }
    const std::string& label() const { return label_; }
    platform::DisplayObject& display() const { return *display_; }
    plugin_sdk::IPluginSDK& contract() const { return *contract_; }

private:
    void logResize();
    std::string logPrefix() const;

    std::string label_;
    std::shared_ptr<platform::Object> root_;
    std::shared_ptr<platform::DisplayObject> display_;
    std::shared_ptr<plugin_sdk::IPluginSDK> contract_;
    // On the plug-in, which a stage can keep after this copy has gone.
    platform::Subscription resizeListener_;
    platform::Subscription closeListener_;
    std::optional<std::pair<double, double>> loggedSize_;
    std::function<void()> onResize_;
};

}  // namespace plugin_host
