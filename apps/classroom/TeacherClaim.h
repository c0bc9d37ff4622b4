#pragma once

#include <cstdint>
#include <string_view>

namespace classroom {

// Which of two teacher devices holds a classroom, going by the durations each announces
// (device clocks are never compared; 0 means it does not hold the classroom yet). A device
// that holds it keeps it against one that only asks for it, however briefly it has held
// it. Of two that both hold it (or both ask), the one that has held it longer wins; when
// the two are closer than a margin, where the time a message takes could tip it, the
// smaller device name wins, so that both devices come to the same answer.
struct TeacherClaim {
    static constexpr std::int64_t marginMs = 2000;

    // Whether the other device holds the classroom rather than this one.
    static bool otherHolds(std::int64_t myUpMs, std::string_view me, std::int64_t otherUpMs, std::string_view other) {
        if ((myUpMs > 0) != (otherUpMs > 0)) return otherUpMs > 0;
        const std::int64_t lead = otherUpMs - myUpMs;
        if (lead > marginMs) return true;
        if (lead < -marginMs) return false;
        return other < me;
    }
};

}  // namespace classroom
