#pragma once

#include <functional>
#include <string>

#include "platform/core/Timer.h"

namespace launcher {

// The way to a new installer: six ticks of a second, the last four showing the seconds
// left, then the installer URL goes to the browser (no cache, a random "ver") and the
// application quits with 0.
class InstallerCountdown {
public:
    using Show = std::function<void(const std::string&)>;

    InstallerCountdown(std::string installerUrl, Show show);

    static std::string tickText(int tick);  // "" for ticks 1 and 2

private:
    void finish();

    std::string installerUrl_;
    Show show_;
    platform::Timer timer_;
};

}  // namespace launcher
