#pragma once

#include <cmath>
#include <optional>

namespace plugins::piano {

// Maps the recording device's clock onto this one for replay. The two count from
// unrelated starts, so the first key record received fixes the offset between them; from
// then on a record is due once this clock has passed its time plus that offset, which
// keeps the recorded rhythm without waiting for the other device's clock.
//
// The mapping follows what is received: when the newest record lies more than kCatchUpMs
// from the mapped clock (a copy given a lesson's history before its first live note, a
// delay that changed, a clock that started again), the mapping moves onto it, so that
// this copy catches up at once instead of staying behind for the rest of the lesson. What
// it catches up on is history: shown, not heard all at once.
class ReplayClock {
public:
    static constexpr double kCatchUpMs = 1000;

    // Called with the newest key record of what arrived (and, before any mapping, with
    // the first one as well).
    void received(double recordTime, double now) {
        if (!offset_) {
            offset_ = now - recordTime;
        } else if (std::abs(ahead(recordTime, now)) > kCatchUpMs) {
            offset_ = now - recordTime;
            historyBefore_ = recordTime;
        }
        newest_ = recordTime;
    }
    // Due once this clock has passed the record's mapped time. A record later than the
    // newest received is out of order (or its time is no clock's): it is due at once, so
    // that nothing waits longer than kCatchUpMs after the last records came.
    bool due(double recordTime, double now) const {
        return ahead(recordTime, now) < 0 || (newest_ && recordTime > *newest_);
    }
    // Older than the record the mapping last caught up to.
    bool history(double recordTime) const { return historyBefore_ && recordTime < *historyBefore_; }

    std::optional<double> offset() const { return offset_; }

private:
    // How far ahead of this clock the record is mapped (negative: overdue).
    double ahead(double recordTime, double now) const { return recordTime + offset_.value_or(now - recordTime) - now; }

    std::optional<double> offset_;
    std::optional<double> newest_;
    std::optional<double> historyBefore_;
};

}  // namespace plugins::piano
