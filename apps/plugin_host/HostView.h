#pragma once

#include <filesystem>
#include <optional>

#include "platform/core/Value.h"

namespace platform {
class Stage;
}

namespace plugin_host {

// What the host shows and what its script commands act on: one plug-in copy, or a
// teacher's and a student's copy side by side.
class HostView {
public:
    virtual ~HostView() = default;

    // The stage the window shows and the user's (or the script's) input goes to.
    virtual platform::Stage& stage() = 0;

    // The blob the recording copy hands out now (nullopt: it gave no buffer).
    virtual std::optional<platform::Bytes> collect() = 0;
    // Hands a blob to the receiving copy; raises platform::Error when it is refused.
    virtual void deliver(const platform::Bytes& blob) = 0;
    virtual void setSize(double width, double height) = 0;

    // Brings what the window shows up to date (the pair view draws its copies then).
    virtual void refresh() {}
    // Keeps it up to date at every frame from now on, for a window.
    virtual void followFrames() {}
    // The tree dump (JSON) of what is shown.
    virtual std::string dump() = 0;

    // Raise platform::Error when the file cannot be written.
    void writeScreenshot(const std::filesystem::path& path);
    void writeDump(const std::filesystem::path& path);
};

}  // namespace plugin_host
