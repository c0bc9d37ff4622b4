/*
 * Limits log lines separately for each kind of dropped message. With a line at 1000 ms, drops at
 * 5000 and 9000 are only counted, and one at 11000 is logged with "2 more".
 */
#include "apps/classroom/DropLog.h"

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"

namespace classroom {

void DropLog::dropped(const std::string& kind, const std::string& why) {
    Kind& seen = kinds_[kind];
    const std::int64_t now = platform::EventLoop::get().now();
    if (seen.logged && now - seen.loggedAt < intervalMs) {
        ++seen.unlogged;
        return;
    }
    std::string line = "classroom: " + kind + " dropped: " + why;
    if (seen.unlogged > 0) line += " (and " + std::to_string(seen.unlogged) + " more since the last such line)";
    platform::trace(line);
    seen = {now, 0, true};
}

}  // namespace classroom
