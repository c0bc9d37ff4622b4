/*
 * Alternates between running due loop work and short waits for worker threads, testing the
 * condition after each step.
 */
#include "tests/launcher/support/LoopPump.h"

#include <chrono>

#include "platform/core/EventLoop.h"

namespace launcher_tests {

bool pumpUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
    auto& loop = platform::EventLoop::get();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        loop.advance(0);
        if (done()) return true;
        loop.runUntil(done, 5);
        if (done()) return true;
    }
    // A limit of 0 skips the loop, so the condition is still asked once.
    return done();
}

}  // namespace launcher_tests
