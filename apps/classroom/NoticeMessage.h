#pragma once

#include <optional>
#include <string>

#include "apps/classroom/StudentLimits.h"
#include "platform/core/Value.h"

namespace classroom {

// A notice the teacher sends to every student's screen, as small JSON on the notice topic:
// {"notice":"同学们好，准备上课","teacher":"vemo-…"}.
struct NoticeMessage {
    std::string text;
    std::string teacher;

    platform::Bytes encode() const;
    // Nothing when it is not such a message, or its text is empty, longer than the limit
    // allows or holds control characters other than line breaks.
    static std::optional<NoticeMessage> decode(const platform::Bytes& message, const StudentLimits& limits = {});
};

}  // namespace classroom
