#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace classroom {

// Log lines for the messages a link drops. The first of each kind is logged at once, later
// ones at most every ten seconds with how many came meanwhile, so that a flood of bad
// messages costs no more than the messages themselves.
class DropLog {
public:
    static constexpr std::int64_t intervalMs = 10000;

    // kind: what was dropped ("control message"); why: the reason, for this one.
    void dropped(const std::string& kind, const std::string& why);

private:
    struct Kind {
        std::int64_t loggedAt = 0;
        long unlogged = 0;
        bool logged = false;
    };
    std::map<std::string, Kind> kinds_;
};

}  // namespace classroom
