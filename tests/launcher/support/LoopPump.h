#pragma once

#include <cstdint>
#include <functional>

namespace launcher_tests {

// Runs the manual-clock loop without moving its time (timers due now, posted completions
// of worker threads) until done() holds or timeoutMs of real time pass; returns done().
bool pumpUntil(const std::function<bool()>& done, std::int64_t timeoutMs = 10'000);

}  // namespace launcher_tests
