#include "PianoSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace keylink::testing {

PianoSocket::PianoSocket(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
}

PianoSocket::~PianoSocket() { ::close(fd_); }

void PianoSocket::send(const std::string& bytes) {
    if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size()))
        throw std::runtime_error("cannot send");
}

std::string PianoSocket::readUntilClosed(std::chrono::milliseconds limit) { return readLines(-1, limit); }

std::string PianoSocket::readLines(int lines, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string received;
    while (lines < 0 || std::count(received.begin(), received.end(), '\n') < lines) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd watched{fd_, POLLIN, 0};
        if (::poll(&watched, 1, int(left.count())) <= 0) break;
        char bytes[512];
        const ssize_t got = ::recv(fd_, bytes, sizeof bytes, 0);
        if (got <= 0) break;
        received.append(bytes, std::size_t(got));
    }
    return received;
}

}  // namespace keylink::testing
