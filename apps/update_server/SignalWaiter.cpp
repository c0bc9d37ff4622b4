#include "SignalWaiter.h"

#include <pthread.h>

#include <cstdlib>

#include "platform/core/StopSignals.h"

namespace update_server {

SignalWaiter::SignalWaiter(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    pthread_sigmask(SIG_SETMASK, nullptr, &previousMask_);
    platform::StopSignals::block();
    thread_ = std::thread([this] { wait(); });
}

SignalWaiter::~SignalWaiter() {
    done_ = true;
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void SignalWaiter::wait() {
    bool signalled = false;
    while (!done_) {
        // A short wait lets the destructor end it without sending a signal of its own.
        const int signal = platform::StopSignals::wait(std::chrono::milliseconds(100));
        if (signal == 0) continue;
        if (signalled) std::_Exit(128 + signal);
        signalled = true;
        onSignal_(signal);
    }
}

}  // namespace update_server
