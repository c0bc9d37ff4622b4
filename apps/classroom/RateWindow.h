#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace classroom {

// At most `count` events in any `windowMs` of the event loop's clock.
class RateWindow {
public:
    RateWindow(std::size_t count, std::int64_t windowMs) : count_(count), windowMs_(windowMs) {}

    // Whether one more is allowed now; counts it when it is.
    bool allow(std::int64_t nowMs) {
        while (!times_.empty() && nowMs - times_.front() >= windowMs_) times_.pop_front();
        if (times_.size() >= count_) return false;
        times_.push_back(nowMs);
        return true;
    }

private:
    std::size_t count_;
    std::int64_t windowMs_;
    std::deque<std::int64_t> times_;
};

}  // namespace classroom
