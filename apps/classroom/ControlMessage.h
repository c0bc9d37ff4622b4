#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace classroom {

// What the teacher did with a plug-in, as small JSON on the control topic:
// {"action":"open","plugin":"Protractor","session":123} or {"action":"close","plugin":"Protractor"}.
struct ControlMessage {
    bool open = false;
    std::string plugin;
    std::uint32_t session = 0;  // open only

    platform::Bytes encode() const;
    // Nothing when it is not such a message, or names a plug-in that is not a plain name
    // (hosts turn the name into a file name).
    static std::optional<ControlMessage> decode(const platform::Bytes& message);
    static bool isPluginName(std::string_view name);
};

}  // namespace classroom
