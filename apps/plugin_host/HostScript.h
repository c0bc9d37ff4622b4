#pragma once

#include <ostream>
#include <string>

#include "platform/host/InputScript.h"

namespace platform {
class ScriptPlayer;
}

namespace plugin_host {

class HostView;

// The host's own verbs on top of the shared input script (platform/host/InputScript.h):
//   getdata        print the blob the plug-in hands out
//   update [HEX]   hand the bytes to the plug-in
//   setsize W H    size the plug-in
// What they show goes to `out`, one line per command:
//   getdata HEX          the blob in lower-case hexadecimal ("getdata " when empty)
//   getdata null         the plug-in gave no buffer
//   update-failed TEXT   the plug-in refused an update
class HostScript {
public:
    HostScript() = delete;

    static const platform::InputScript::Verbs& verbs();
    // Raises platform::Error naming the line and what is wrong with it.
    static platform::InputScript load(const std::string& path);
    // Screenshots and dumps show the view; the host's verbs act on it.
    static void bind(platform::ScriptPlayer& player, HostView& view, std::ostream& out);
};

}  // namespace plugin_host
