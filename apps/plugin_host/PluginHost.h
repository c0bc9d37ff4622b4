#pragma once

#include <memory>
#include <optional>

#include "HostConfig.h"
#include "HostScript.h"
#include "platform/host/ProgramOptions.h"

namespace platform {
class WindowBackend;
}

namespace plugin_host {

class HostView;

// The plug-in host as a program: loads the plug-in into one view or the pair view, shows
// it in a window (or headless), plays the script on the manual clock or runs on the real
// clock until the window closes (--run-for; headless without either: a short while), and
// writes --screenshot and --dump-tree of the view at the end.
class PluginHost {
public:
    // Headless on the real clock with nothing to wait for: long enough for a look.
    static constexpr std::int64_t kHeadlessRunMs = 1000;

    // With a script the run is on the manual clock. Raises platform::Error when the
    // plug-in cannot be loaded.
    PluginHost(const platform::ProgramOptions& options, HostConfig config, std::optional<platform::InputScript> script);
    ~PluginHost();

    // The exit code: the loop's, or 1 when an output could not be written.
    int run();

private:
    void openWindow();
    void runLoop();
    bool writeOutputs();

    const platform::ProgramOptions& options_;
    HostConfig config_;
    std::optional<platform::InputScript> script_;
    std::unique_ptr<HostView> view_;
    std::unique_ptr<platform::WindowBackend> window_;
};

}  // namespace plugin_host
