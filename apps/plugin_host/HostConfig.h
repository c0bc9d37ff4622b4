#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "PluginCopy.h"
#include "platform/core/Value.h"

namespace platform {
class ProgramOptions;
}

namespace plugin_host {

// The plug-in host's own command line, on top of the common program options:
//   --plugin FILE  --role teacher|student | --pair  [--size WxH] [--relay-ms MS] [--script FILE [--real-clock]]
//   [--member NAME=VALUE]
struct HostConfig {
    static constexpr std::int64_t kDefaultRelayMs = 100;

    std::string pluginFile;
    bool pair = false;
    Role role = Role::Teacher;  // without --pair
    double width = 0;           // 0: the plug-in's own size
    double height = 0;
    std::int64_t relayMs = kDefaultRelayMs;
    std::optional<std::string> scriptFile;
    bool realClock = false;  // the script plays against the wall clock
    // --member NAME=VALUE: a named member given to each copy as it loads (a number when
    // VALUE reads as one, else the text).
    std::optional<std::pair<std::string, platform::Value>> member;

    static void declareOptions(platform::ProgramOptions& options);
    // nullopt, with a message in error, when the options do not make a valid run.
    static std::optional<HostConfig> fromOptions(const platform::ProgramOptions& options, std::string& error);
};

}  // namespace plugin_host
