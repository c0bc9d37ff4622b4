/*
 * Loads a plug-in module, checks that its root is both a display object and an IPluginSDK, and
 * drives it through those two interfaces. Preset members are applied during construction, then
 * listeners for its resize and close events are attached; showOn afterwards adds, sizes and
 * switches the plug-in and fits the stage to it. Resize events go to the log first and then to the
 * owner's callback, which can call fitStage to let the stage follow.
 */
#include "PluginCopy.h"

#include <cmath>
#include <sstream>

#include "platform/core/Error.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/host/ModuleLoader.h"
#include "plugin_sdk/IPluginSDK.h"
#include "plugin_sdk/PluginComponent.h"

namespace plugin_host {

const char* roleName(Role role) { return role == Role::Teacher ? "teacher" : "student"; }

namespace {

// One list for the whole process, created at first use and never emptied, so a preset reaches each
// copy constructed after it, both copies of a pair included.
std::vector<std::pair<std::string, platform::Value>>& presetMembers() {
    static std::vector<std::pair<std::string, platform::Value>> members;
    return members;
}

}  // namespace

// Names are not checked for duplicates; the presets are applied in order, so the later value for a
// name is set last.
void PluginCopy::presetMember(std::string name, platform::Value value) {
    presetMembers().emplace_back(std::move(name), std::move(value));
}

PluginCopy::PluginCopy(const std::string& moduleFile, std::string label) : label_(std::move(label)) {
    root_ = platform::ModuleLoader::loadFile(moduleFile);
    // Both casts share ownership of the one root object, giving two views of the same plug-in.
    // Either may come back null, which is checked before anything uses them.
    display_ = std::dynamic_pointer_cast<platform::DisplayObject>(root_);
    contract_ = std::dynamic_pointer_cast<plugin_sdk::IPluginSDK>(root_);
    if (!display_ || !contract_)
        throw platform::Error("module " + moduleFile + " is no plug-in: its root (" + root_->className() +
                              ") is not a display object implementing IPluginSDK");
    for (const auto& [name, value] : presetMembers()) {
        // Checked before setting, so that a misspelt name ends the load with an error naming the
        // member.
        if (!root_->has(name)) throw platform::Error("--member: the plug-in " + moduleFile + " has no member " + name);
        root_->set(name, value);
    }
    // The callback is looked up at each event, so onResize may be set or replaced later; until
    // then a resize is only logged.
    resizeListener_ = platform::Subscription(
        display_, display_->addEventListener(plugin_sdk::PluginComponent::RESIZE, [this](platform::Event&) {
            logResize();
            if (onResize_) onResize_();
        }));
    closeListener_ = platform::Subscription(
        display_, display_->addEventListener(plugin_sdk::PluginComponent::CLOSE,
                                             [this](platform::Event&) { platform::trace(logPrefix() + "close"); }));
}

// Members are destroyed in reverse order of declaration, so the subscriptions end before the
// pointers to the plug-in are released.
PluginCopy::~PluginCopy() = default;

void PluginCopy::addTo(platform::DisplayContainer& parent) { parent.addChild(display_); }

void PluginCopy::setSize(double width, double height) { contract_->setSize(width, height); }

void PluginCopy::switchRole(Role role) {
    // The role calls are made only from version 2 on; an older plug-in is left as it is, without
    // an error.
    if (contract_->sdkVersion() < 2) return;
    if (role == Role::Teacher) contract_->setupTeach();
    else contract_->setupStudent();
}

void PluginCopy::showOn(platform::Stage& stage, double width, double height, Role role) {
    addTo(stage);
    setSize(width, height);
    switchRole(role);
    // Fitted last, because both the sizing and the role switch can change how large the plug-in
    // is.
    fitStage(stage);
}

// A plug-in that draws nothing and was given no size keeps the stage's size.
bool PluginCopy::fitStage(platform::Stage& stage) const {
    // Rounded up so that a fractional edge is not cut off: 400.2 by 300 needs a stage of 401 by
    // 300.
    const int stageWidth = static_cast<int>(std::ceil(width()));
    const int stageHeight = static_cast<int>(std::ceil(height()));
    if (stageWidth <= 0 || stageHeight <= 0) return false;
    // False covers both an unusable size and an unchanged one; callers take it to mean that
    // nothing built on the stage size needs renewing.
    if (stageWidth == stage.stageWidth() && stageHeight == stage.stageHeight()) return false;
    stage.setStageSize(stageWidth, stageHeight);
    return true;
}

std::optional<platform::Bytes> PluginCopy::getData() { return contract_->getData(); }

void PluginCopy::update(const platform::Bytes& blob) { contract_->update(blob); }

double PluginCopy::width() const { return contract_->width(); }
double PluginCopy::height() const { return contract_->height(); }

// Some plug-ins announce "resize" at every frame; the log shows only changes.
void PluginCopy::logResize() {
    const std::pair<double, double> size{contract_->width(), contract_->height()};
    // loggedSize_ is empty at first, so the first announcement is logged whatever its size. This
    // affects the log only; the callback still runs for repeats.
    if (loggedSize_ == size) return;
    loggedSize_ = size;
    std::ostringstream line;
    line << logPrefix() << "resize " << size.first << "x" << size.second;
    platform::trace(line.str());
}

// A copy labelled "teacher" logs as "[plugin-host] teacher: resize 400x300"; without a label the
// name and colon are left out.
std::string PluginCopy::logPrefix() const {
    return label_.empty() ? "[plugin-host] " : "[plugin-host] " + label_ + ": ";
}

}  // namespace plugin_host
