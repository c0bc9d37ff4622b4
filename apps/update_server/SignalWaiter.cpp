#include "SignalWaiter.h"

#include <pthread.h>

#include <cstdlib>
#include <ctime>

namespace update_server {

SignalWaiter::SignalWaiter(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    thread_ = std::thread([this] { wait(); });
}

SignalWaiter::~SignalWaiter() {
    done_ = true;
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void SignalWaiter::wait() {
    bool signalled = false;
    // A short timeout lets the destructor end the wait without sending a signal of its own.
    const timespec tick{0, 100'000'000};
    while (!done_) {
        const int signal = sigtimedwait(&signals_, nullptr, &tick);
        if (signal <= 0) continue;
        if (signalled) std::_Exit(128 + signal);
        signalled = true;
        onSignal_(signal);
    }
}

}  // namespace update_server
