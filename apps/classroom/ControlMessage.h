#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "apps/classroom/StudentLimits.h"
#include "platform/core/Value.h"

namespace classroom {

// The teacher's control state, as small JSON on the control topic, sent on every change
// and again every few seconds:
// {"action":"open","plugin":"Protractor","session":123,"sequence":45,"teacher":"vemo-…","up":60000}
// or {"action":"close","teacher":"vemo-…","up":60000} when no plug-in is open. The session
// is drawn when the plug-in opens and is the truth: a copy with another one is stale.
struct ControlMessage {
    bool open = false;
    std::string plugin;          // open: the plug-in; close: the one closed, or ""
    std::uint32_t session = 0;   // open only
    std::uint32_t sequence = 0;  // open: how many blobs the lesson has had so far
    std::string teacher;         // the teacher's device; "" from a device that does not say
    std::int64_t upMs = 0;       // how long that device has held the classroom

    platform::Bytes encode() const;
    // Nothing when it is not such a message, is over the limits, or names a plug-in that is
    // not a plain name (hosts turn the name into a file name).
    static std::optional<ControlMessage> decode(const platform::Bytes& message, const StudentLimits& limits = {});
    static bool isPluginName(std::string_view name);
};

}  // namespace classroom
