#pragma once

#include <string>

namespace platform {

// Control of the running application and facts about the host it runs on.
class Application {
public:
    // Keeps the display from dimming or sleeping while on. Applied at once when a video
    // subsystem is up; otherwise remembered until the window back end calls applyKeepAwake().
    static void keepAwake(bool on);
    static bool keepingAwake();
    // For the window back end, once its video subsystem is up.
    static void applyKeepAwake();

    // Asks the event loop to stop; run() returns the exit code.
    static void quit(int exitCode = 0);

    // The operating system, its version and the machine: "Linux 6.1.0 x86_64".
    static std::string osText();
    // The kind of player the system runs in: "Desktop" on a desktop or kiosk.
    static std::string playerKind();
};

}  // namespace platform
