#include "platform/testing/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/Error.h"

namespace platform::testing {

LoopbackListener::LoopbackListener(Mode mode, int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int on = 1;
    if (fd_ >= 0 && port != 0) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
                       (mode == Mode::Refusing || ::listen(fd_, 16) == 0);
    if (!bound) {
        if (fd_ >= 0) ::close(fd_);
        throw Error("no loopback socket could be bound");
    }
    port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() { ::close(fd_); }

int LoopbackListener::accept(std::chrono::milliseconds limit, int flags) const {
    pollfd ready{fd_, POLLIN, 0};
    // Both a timeout (0) and a failed poll (-1) end as -1.
    if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return -1;
    return ::accept4(fd_, nullptr, nullptr, flags | SOCK_CLOEXEC);
}

}  // namespace platform::testing
