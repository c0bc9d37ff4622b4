#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the application started (the event loop's clock).
std::int64_t getTimer();
// Milliseconds since 1970-01-01 UTC.
double wallClockMs();
// A random fraction in [0, 1).
double randomFraction();

}  // namespace platform
