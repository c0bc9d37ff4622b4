#include "apps/demo_client/PluginArea.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/core/Event.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/core/MemberTable.h"
#include "platform/host/ModuleLoader.h"
#include "platform/io/Directory.h"
#include "platform/io/TrustedCode.h"
#include "plugin_sdk/IPluginSDK.h"
#include "plugin_sdk/PluginComponent.h"

namespace demo_client {
namespace {

// Names come from layouts and scripts, which a hot update can change: only a plain module
// name may become a path.
bool plainName(const std::string& name) {
    return !name.empty() && name.size() <= 64 &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

}  // namespace

PluginArea::PluginArea(double width, double height) : areaWidth_(width), areaHeight_(height) {
    setName("pluginArea");
}

PluginArea::~PluginArea() = default;

bool PluginArea::refuse(const std::string& name, const std::string& why) {
    refusal_ = "plug-in " + name + " refused: " + why;
    platform::trace("[VEMO.wexa] " + refusal_);
    return false;
}

bool PluginArea::open(const platform::Directory& clientFolder, const std::string& name, bool teacher) {
    if (!plainName(name)) return refuse(name, "not a plug-in name");
    close();
    const std::string file = "plugins/" + name + ".so";
    // Read once, so that the bytes checked are the bytes run.
    const auto bytes = clientFolder.readFile(file);
    if (!bytes) return refuse(name, file + " is missing");
    if (const auto why = platform::TrustedCode::refusal(*bytes, clientFolder.readText(file + ".sig"), name))
        return refuse(name, file + " " + *why);
    std::shared_ptr<platform::Object> root;
    try {
        root = platform::ModuleLoader::loadBytes(*bytes, name + ".so");
    } catch (const std::exception& e) {
        return refuse(name, std::string("it does not load: ") + e.what());
    }
    if (!std::dynamic_pointer_cast<platform::DisplayObject>(root) ||
        !std::dynamic_pointer_cast<plugin_sdk::IPluginSDK>(root))
        return refuse(name, "its root is no display object with the plug-in contract");
    // Loaded from memory, a module has no folder of its own: one that reads media files is
    // pointed at plugins/<Name>/, which travels with the client.
    if (root->has("mediaFolder")) root->set("mediaFolder", platform::Value((clientFolder.path() / "plugins" / name).string()));
    show(std::move(root), name, teacher);
    return true;
}

// What a host does with a plug-in, in this order: show it, size it, switch its role.
void PluginArea::show(std::shared_ptr<platform::Object> root, const std::string& name, bool teacher) {
    display_ = std::dynamic_pointer_cast<platform::DisplayObject>(root);
    contract_ = std::dynamic_pointer_cast<plugin_sdk::IPluginSDK>(root);
    name_ = name;
    refusal_.clear();
    std::weak_ptr<PluginArea> self = std::static_pointer_cast<PluginArea>(shared_from_this());
    resizeListener_ = platform::Subscription(
        display_, display_->addEventListener(plugin_sdk::PluginComponent::RESIZE, [self](platform::Event&) {
            if (const auto area = self.lock()) area->fit();
        }));
    // Closed on the next turn: the plug-in is still announcing.
    closeListener_ = platform::Subscription(
        display_, display_->addEventListener(plugin_sdk::PluginComponent::CLOSE, [self, display = display_.get()](platform::Event&) {
            platform::EventLoop::get().post([self, display] {
                const auto area = self.lock();
                if (area && area->display_.get() == display) area->close();
            });
        }));
    addChild(display_);
    contract_->setSize(areaWidth_, areaHeight_);
    if (contract_->sdkVersion() >= 2) {
        if (teacher) contract_->setupTeach();
        else contract_->setupStudent();
    }
    fit();
    platform::trace("[VEMO.wexa] plug-in " + name + " opened as " + (teacher ? "teacher" : "student"));
    dispatch(OPENED);
}

// A plug-in may keep a design size of its own: what it draws, or the size it reports when
// that is larger, is scaled down into the area and centred in it.
void PluginArea::fit() {
    if (!display_) return;
    // Measured in the plug-in's own space, which its scale does not change: a refit that
    // changes nothing moves nothing.
    const platform::Rect drawn = display_->getBounds(display_.get());
    const double width = std::max({contract_->width(), drawn.right(), 1.0});
    const double height = std::max({contract_->height(), drawn.bottom(), 1.0});
    const double scale = std::min({1.0, areaWidth_ / width, areaHeight_ / height});
    display_->setScaleX(scale);
    display_->setScaleY(scale);
    display_->setX(std::max(0.0, (areaWidth_ - width * scale) / 2));
    display_->setY(std::max(0.0, (areaHeight_ - height * scale) / 2));
}

void PluginArea::close() {
    if (!display_) return;
    if (onClosed_) onClosed_();
    resizeListener_ = {};
    closeListener_ = {};
    removeChild(*display_);
    platform::trace("[VEMO.wexa] plug-in " + name_ + " closed");
    display_.reset();
    contract_.reset();
    name_.clear();
    dispatch(CLOSED);
}

const platform::MemberTable& PluginArea::classMembers() {
    static const auto table = platform::MemberTableOf<PluginArea>("PluginArea", &DrawingContainer::classMembers())
                                  .getter("openName", [](const PluginArea& a) { return a.name_; });
    return table;
}

}  // namespace demo_client
