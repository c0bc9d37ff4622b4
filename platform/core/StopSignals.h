#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/core/EventLoop.h"

namespace platform {

// SIGTERM, SIGINT and SIGHUP: the system, a user at the terminal or a closed terminal
// asking a program to end. They are blocked in every thread and read from a signal
// descriptor instead of by a handler, so that no library's handler (SDL's among them)
// takes them, and a program waiting on its loop, in a window or not, hears them at once.
class StopSignals {
public:
    // Blocks the three in the calling thread; threads started after it inherit the mask.
    // Call it first in main, before anything can start a thread.
    static void block();
    // Waits up to limit for one of them, for a program whose work runs on threads of its
    // own; the signal's number, or 0 when none came.
    static int wait(std::chrono::milliseconds limit);
    // "SIGTERM", "SIGINT", "SIGHUP"; "signal N" for any other.
    static std::string name(int signal);

    // Reads them on the event loop: onSignal runs there with the first one's number. A
    // second one ends the process at once, for an end that hangs. Blocks them in the
    // calling thread too. Throws Error when the descriptor cannot be made.
    explicit StopSignals(std::function<void(int signal)> onSignal);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void read();

    std::function<void(int)> onSignal_;
    int fd_ = -1;
    WatchId watch_ = 0;
    bool signalled_ = false;
};

}  // namespace platform
