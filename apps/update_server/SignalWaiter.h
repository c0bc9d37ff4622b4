#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace update_server {

// Turns SIGTERM, SIGINT and SIGHUP into a call on a thread of its own, where stopping a
// server is safe (a signal handler could not). A second signal ends the process at once.
// Construct it before starting other threads: the signals are blocked in the constructing
// thread, and threads inherit that.
class SignalWaiter {
public:
    explicit SignalWaiter(std::function<void(int signal)> onSignal);
    SignalWaiter(const SignalWaiter&) = delete;
    SignalWaiter& operator=(const SignalWaiter&) = delete;
    ~SignalWaiter();

private:
    void wait();

    std::function<void(int)> onSignal_;
    sigset_t previousMask_{};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace update_server
