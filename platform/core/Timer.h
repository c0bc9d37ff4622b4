#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/EventLoop.h"

namespace platform {

// An interval timer owned by its user: it stops when it goes away. repeatCount ticks and
// then it completes (0: until stopped). Delay and repeat count can change while stopped.
class Timer {
public:
    explicit Timer(std::int64_t delayMs, int repeatCount = 0);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    void onTick(std::function<void()> fn) { onTick_ = std::move(fn); }
    void onComplete(std::function<void()> fn) { onComplete_ = std::move(fn); }

    void start();  // no effect while running
    void stop();   // keeps the count
    void reset();  // stops and sets the count back to 0
    bool running() const;

    int currentCount() const { return count_; }
    std::int64_t delay() const { return delay_; }
    void setDelay(std::int64_t ms);
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int count) { repeatCount_ = count; }

private:
    void tick();

    std::int64_t delay_;
    int repeatCount_;
    int count_ = 0;
    TimerId id_ = 0;
    std::function<void()> onTick_;
    std::function<void()> onComplete_;
    // Lets a tick notice that the timer was destroyed by its own handler.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
