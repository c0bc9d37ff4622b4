#pragma once

#include <sys/types.h>

#include <chrono>

namespace platform::testing {

class ChildProcess;

// Whether the process, or a process it started, takes TCP connections to 127.0.0.1:port.
// Another program that happens to listen there does not count.
bool listensOn(pid_t process, int port);

enum class ListenOutcome { Listening, Ended, TimedOut };

// Waits until the child itself listens on the port, or has ended (it could not bind, say),
// or `limit` has passed.
ListenOutcome waitUntilListening(ChildProcess& child, int port,
                                 std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace platform::testing
