/*
 * Supplies elapsed time from the event loop's clock, calendar time from the system clock, which
 * may jump when it is set, and random fractions.
 */
#include "platform/core/Time.h"

#include <chrono>
#include <random>

#include "platform/core/EventLoop.h"

namespace platform {

std::int64_t getTimer() { return EventLoop::get().now(); }

double wallClockMs() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

double randomFraction() {
    // One engine per thread, seeded on first use, needs no lock.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    // 53 random bits scaled into [0, 1): never 1, unlike some uniform_real_distribution builds.
    return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

}  // namespace platform
