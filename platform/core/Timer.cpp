/*
 * Registers tick() with the event loop and does the counting itself. Each tick calls the handler
 * first and only then checks for completion, because the handler may stop, reset or destroy the
 * timer.
 */
#include "platform/core/Timer.h"

#include <algorithm>

namespace platform {

Timer::Timer(std::int64_t delayMs, int repeatCount)
    : delay_(std::max<std::int64_t>(delayMs, 0)), repeatCount_(repeatCount) {}

Timer::~Timer() {
    *alive_ = false;
    stop();
}

bool Timer::running() const { return id_ != 0 && EventLoop::get().isActive(id_); }

void Timer::start() {
    if (running()) return;
    // The loop counts nothing: the repeat count may change while the timer runs.
    id_ = EventLoop::get().startTimer(delay_, 0, [this] { tick(); });
}

void Timer::stop() {
    if (id_ != 0) EventLoop::get().cancel(id_);
    id_ = 0;
}

void Timer::reset() {
    stop();
    count_ = 0;
}

void Timer::setDelay(std::int64_t ms) {
    delay_ = std::max<std::int64_t>(ms, 0);
    if (running()) {
        stop();
        start();
    }
}

void Timer::tick() {
    // This copy of the flag outlives the timer; once it reads false, no member may be touched.
    const auto alive = alive_;
    ++count_;
    if (onTick_) {
        const auto handler = onTick_;  // the handler may replace itself
        handler();
        if (!*alive) return;
    }
    // With a repeat count of 3, the third tick stops and completes. Calling start() again without
    // reset() keeps the count, so the next tick completes at once.
    if (repeatCount_ > 0 && count_ >= repeatCount_ && running()) {
        stop();
        if (onComplete_) {
            const auto handler = onComplete_;
            handler();
        }
    }
}

}  // namespace platform
