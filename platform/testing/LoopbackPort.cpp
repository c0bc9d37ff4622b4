/*
 * Finds free loopback ports and connects to them. A port comes from a socket that is bound and
 * closed again, and waiting for a server means connecting repeatedly until one attempt succeeds.
 */
#include "platform/testing/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

#include "platform/testing/LoopbackListener.h"

namespace platform::testing {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

// The temporary listener closes at the end of the statement, after its port was read, so a server
// can bind that number next.
int freeLoopbackPort() { return LoopbackListener(LoopbackListener::Mode::Refusing).port(); }

int connectToLoopback(int port, int flags) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    if (fd < 0) return -1;
    const sockaddr_in address = loopback(port);
    // EINPROGRESS is the normal answer of a non-blocking socket whose connection is still being
    // made, so its descriptor is kept.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EINPROGRESS)
        return fd;
    ::close(fd);
    return -1;
}

bool waitUntilListening(int port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const int fd = connectToLoopback(port);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        // Checked after an attempt, so even a limit of 0 tries once.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace platform::testing
