#include "platform/testing/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "platform/core/Error.h"

namespace platform::testing {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The first port the system hands out to outgoing connections: a port below it is never
// taken by some client socket between our check and the server's bind.
int firstEphemeralPort() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int first = 32768;
    range >> first;
    return first;
}

}  // namespace

bool loopbackPortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const sockaddr_in address = loopback(port);
    const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

int freeLoopbackPort() {
    // Random, so that test programs running side by side rarely pick the same one.
    static std::mutex guard;  // brokers' nodes start on threads of their own
    static std::mt19937 random{std::random_device{}()};
    const std::lock_guard lock(guard);
    const int last = firstEphemeralPort() - 1;
    std::uniform_int_distribution<int> pick(std::min(10000, last - 1000), last);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int port = pick(random);
        if (loopbackPortFree(port)) return port;
    }
    throw Error("no free loopback port");
}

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
