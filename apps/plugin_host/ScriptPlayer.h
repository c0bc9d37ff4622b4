#pragma once

#include <ostream>

#include "HostScript.h"

namespace plugin_host {

class HostView;

// Plays a host script on the event loop: each command is scheduled for its time and acts
// on the view. What the script asks to see goes to `out`, one line per command:
//   getdata HEX          the blob in lower-case hexadecimal ("getdata " when empty)
//   getdata null         the plug-in gave no buffer
//   update-failed TEXT   the plug-in refused an update
class ScriptPlayer {
public:
    ScriptPlayer(HostView& view, std::ostream& out) : view_(view), out_(out) {}
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // The player must live until the loop has run the last command.
    void schedule(const HostScript& script);
    void run(const HostScript::Command& command);

    // A screenshot or dump could not be written (each failure is reported on the log).
    bool failed() const { return failed_; }

private:
    void pointer(const HostScript::Command& command);
    void getData();
    void update(const platform::Bytes& blob);
    void writeFile(const HostScript::Command& command);

    HostView& view_;
    std::ostream& out_;
    bool failed_ = false;
};

}  // namespace plugin_host
