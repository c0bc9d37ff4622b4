#pragma once

#include <chrono>

namespace platform::testing {

// A port of 127.0.0.1 that nothing listens on at the moment of asking.
int freeLoopbackPort();
// Retries connecting to 127.0.0.1:port until it succeeds or `limit` has passed.
bool waitUntilListening(int port, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace platform::testing
