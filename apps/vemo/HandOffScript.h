#pragma once

#include <memory>
#include <optional>

#include "platform/core/EventLoop.h"
#include "platform/host/InputScript.h"

namespace platform {
class ScriptPlayer;
class Stage;
}  // namespace platform

namespace launcher {
class Main;
}

namespace vemo {

// Plays a timed input script on the running client: its times count from the hand-off to
// the main client module (from when its "ready" reads true, if it has one), however long
// permission, install, update and building its screen took. Without a
// --run-for the application quits once the script's last command has run.
class HandOffScript {
public:
    // How often the launcher is looked at for the hand-off.
    static constexpr std::int64_t kPollMs = 20;

    HandOffScript(platform::InputScript script, platform::Stage& stage, const launcher::Main& launcher,
                  bool quitAtEnd);
    ~HandOffScript();
    HandOffScript(const HandOffScript&) = delete;
    HandOffScript& operator=(const HandOffScript&) = delete;

    bool started() const { return started_; }
    // A screenshot or dump of the script could not be written.
    bool failed() const;

private:
    void poll();

    platform::InputScript script_;
    const launcher::Main& launcher_;
    bool quitAtEnd_;
    std::unique_ptr<platform::ScriptPlayer> player_;
    platform::TimerId pollTimer_ = 0;
    platform::TimerId quitTimer_ = 0;
    bool started_ = false;
};

}  // namespace vemo
