#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Subscription.h"
#include "platform/display/DrawingContainer.h"

namespace platform {
class Directory;
}

namespace plugin_sdk {
class IPluginSDK;
}

namespace demo_client {

// The part of the classroom screen that hosts one teaching plug-in at a time, through the
// plug-in contract only. A plug-in module is read from <client folder>/plugins/<Name>.so and
// runs only when its signature "<Name>.so.sig" holds under the trusted key for the module
// of that name, like the client module itself; its media, if any, are in <client folder>/plugins/<Name>/. Opened, it is sized to the area, switched into the device's role and
// scaled down when it draws larger than the area; its "resize" refits it and its "close"
// closes it.
class PluginArea : public platform::DrawingContainer {
public:
    // Announced on the area once a plug-in is shown, and once it has gone, however it was
    // opened or closed.
    static constexpr const char* OPENED = "opened";
    static constexpr const char* CLOSED = "closed";

    PluginArea(double width, double height);
    ~PluginArea() override;

    // False, with the reason logged, when the name is not a plain module name, the module is
    // missing or not trusted, or it is no plug-in. Closes the open plug-in first.
    bool open(const platform::Directory& clientFolder, const std::string& name, bool teacher);
    void close();

    // "" when none is open.
    const std::string& openName() const { return name_; }
    std::shared_ptr<platform::DisplayObject> plugin() const { return display_; }
    // The open plug-in's contract; nullptr when none is open.
    plugin_sdk::IPluginSDK* contract() const { return contract_.get(); }
    std::shared_ptr<plugin_sdk::IPluginSDK> contractShared() const { return contract_; }
    // Called whenever the open plug-in is about to go, however it is closed.
    void onClosed(std::function<void()> fn) { onClosed_ = std::move(fn); }
    // The last refusal, for the screen; "" after a successful open.
    const std::string& refusal() const { return refusal_; }

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    bool refuse(const std::string& name, const std::string& why);
    void show(std::shared_ptr<platform::Object> root, const std::string& name, bool teacher);
    void fit();

    double areaWidth_;
    double areaHeight_;
    std::string name_;
    std::string refusal_;
    std::shared_ptr<platform::DisplayObject> display_;
    std::shared_ptr<plugin_sdk::IPluginSDK> contract_;
    platform::Subscription resizeListener_;
    platform::Subscription closeListener_;
    std::function<void()> onClosed_;
};

}  // namespace demo_client
