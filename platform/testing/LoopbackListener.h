#pragma once

#include <chrono>

namespace platform::testing {

// A TCP socket on 127.0.0.1 at a port the system picks (or a given one, for a service
// that starts where a client already looks): listening, or only bound, so that every
// connection to it is refused. Closed when dropped.
class LoopbackListener {
public:
    enum class Mode { Listening, Refusing };

    // Throws Error when no socket can be bound.
    explicit LoopbackListener(Mode mode = Mode::Listening, int port = 0);
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener();

    int port() const { return port_; }
    int fd() const { return fd_; }
    // The next connection made to it, waiting at most `limit`: its descriptor, which the
    // caller then owns, or -1 when none came. `flags` as for accept4 (SOCK_NONBLOCK).
    int accept(std::chrono::milliseconds limit = std::chrono::seconds(20), int flags = 0) const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace platform::testing
