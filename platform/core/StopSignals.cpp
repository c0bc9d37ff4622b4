/*
 * Takes the stop signals synchronously, either by waiting for one in wait() or through a
 * descriptor watched on the event loop. Both routes need the signals blocked first, since an
 * unblocked one would be delivered the ordinary way instead of staying pending.
 */
#include "platform/core/StopSignals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/core/Error.h"

namespace platform {
namespace {

sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void StopSignals::block() {
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int StopSignals::wait(std::chrono::milliseconds limit) {
    const sigset_t set = stopSet();
    const auto ms = std::max<std::int64_t>(limit.count(), 0);
    // Splits milliseconds into seconds and nanoseconds: 1500 gives 1 s and 500,000,000 ns. A
    // negative limit was raised to 0, which only polls.
    const timespec timeout{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    const int signal = sigtimedwait(&set, nullptr, &timeout);
    // A timeout or an interrupted wait returns -1, reported as 0.
    return signal > 0 ? signal : 0;
}

std::string StopSignals::name(int signal) {
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
    }
}

StopSignals::StopSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    block();
    const sigset_t set = stopSet();
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) throw Error(std::string("signals cannot be watched: ") + std::strerror(errno));
    watch_ = EventLoop::get().watchFd(fd_, EventLoop::Readable, [this](int) { read(); });
}

StopSignals::~StopSignals() {
    // The watch goes first, while the descriptor number still belongs to this object.
    EventLoop::get().unwatchFd(watch_);
    ::close(fd_);
}

void StopSignals::read() {
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so the read fails once nothing is pending and the loop ends.
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        const int signal = static_cast<int>(info.ssi_signo);
        // SIGTERM, 15, gives exit code 143; _Exit skips destructors and atexit handlers.
        if (signalled_) std::_Exit(128 + signal);
        signalled_ = true;
        if (onSignal_) onSignal_(signal);
    }
}

}  // namespace platform
