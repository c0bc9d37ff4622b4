#pragma once

#include <memory>
#include <string>

#include "HostView.h"
#include "PluginCopy.h"

namespace plugin_host {

// One copy of the plug-in filling the stage, in the role given. It records and replays.
class SingleView : public HostView {
public:
    // width and height 0: the plug-in's own size. Raises platform::Error when the module
    // is no plug-in.
    SingleView(const std::string& moduleFile, Role role, double width, double height);
    ~SingleView() override;

    platform::Stage& stage() override { return *stage_; }
    std::optional<platform::Bytes> collect() override;
    void deliver(const platform::Bytes& blob) override;
    void setSize(double width, double height) override;
    std::string dump() override;

    PluginCopy& copy() { return copy_; }

private:
    std::shared_ptr<platform::Stage> stage_;
    PluginCopy copy_;
};

}  // namespace plugin_host
