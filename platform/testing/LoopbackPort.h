#pragma once

#include <chrono>

namespace platform::testing {

// A port of 127.0.0.1 that nothing uses at the moment of asking, below the ports the system
// gives outgoing connections. A server started on it may still lose it to another: start
// servers with waitUntilListening(child, port) (ProcessListeners.h), which tells.
int freeLoopbackPort();
// Whether 127.0.0.1:port could be bound now.
bool loopbackPortFree(int port);
// A TCP connection to 127.0.0.1:port: its descriptor, which the caller then owns, or -1
// when it is refused. With SOCK_NONBLOCK in `flags` it may still be under way on return.
int connectToLoopback(int port, int flags = 0);
// Retries connecting to 127.0.0.1:port until it succeeds or `limit` has passed. Any listener
// counts, not only the one the caller started.
bool waitUntilListening(int port, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace platform::testing
