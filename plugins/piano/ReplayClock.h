#pragma once

#include <optional>

namespace plugins::piano {

// Maps the recording device's clock onto this one for replay. The two count from
// unrelated starts, so the first key record received fixes the offset between them; from
// then on a record is due once this clock has passed its time plus that offset, which
// keeps the recorded rhythm without waiting for the other device's clock.
class ReplayClock {
public:
    // Called for every key record as it is received; only the first one counts.
    void received(double recordTime, double now) {
        if (!offset_) offset_ = now - recordTime;
    }
    bool due(double recordTime, double now) {
        received(recordTime, now);
        return now > recordTime + *offset_;
    }
    std::optional<double> offset() const { return offset_; }

private:
    std::optional<double> offset_;
};

}  // namespace plugins::piano
