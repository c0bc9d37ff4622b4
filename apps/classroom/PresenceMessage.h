#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "apps/classroom/StudentLimits.h"
#include "platform/core/Value.h"

namespace classroom {

// Whether the teacher's device is in the classroom, as small JSON on the presence topic:
// {"presence":"present","teacher":"vemo-…","up":0} when it comes, and
// {"presence":"gone","teacher":"vemo-…"} when it leaves, which the broker also publishes
// for it (its last will) when it vanishes without a word.
struct PresenceMessage {
    bool present = false;
    std::string teacher;
    std::int64_t upMs = 0;

    platform::Bytes encode() const;
    static std::optional<PresenceMessage> decode(const platform::Bytes& message, const StudentLimits& limits = {});
};

}  // namespace classroom
