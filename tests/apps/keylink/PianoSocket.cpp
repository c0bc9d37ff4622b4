/*
 * A blocking TCP client on the loopback address. The constructor ends with a connected descriptor
 * or throws, so the other methods use fd_ without checking it. Both reading calls run the same
 * loop, which stops on a line count, a closed connection, an error or the deadline. They return
 * what has arrived by then and don't say which of these ended the wait.
 */
#include "PianoSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "platform/testing/LoopbackPort.h"

namespace keylink::testing {

PianoSocket::PianoSocket(int port, int receiveBuffer) {
    if (receiveBuffer == 0) {
        fd_ = platform::testing::connectToLoopback(port);
    } else {
        // SO_RCVBUF goes in before connect because TCP settles its window scale during the
        // handshake.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    if (fd_ < 0) throw std::runtime_error("cannot connect to port " + std::to_string(port));
}

PianoSocket::~PianoSocket() { ::close(fd_); }

void PianoSocket::send(const std::string& bytes) {
    if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != ssize_t(bytes.size()))
        throw std::runtime_error("cannot send");
}

void PianoSocket::shutdownReading() { ::shutdown(fd_, SHUT_RDWR); }

std::size_t PianoSocket::unread() const {
    int bytes = 0;
    return ::ioctl(fd_, FIONREAD, &bytes) == 0 ? std::size_t(bytes) : 0;
}

std::string PianoSocket::readUntilClosed(std::chrono::milliseconds limit) { return readLines(-1, limit); }

std::string PianoSocket::readLines(int lines, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string received;
    // A single recv may bring more than was asked for: with lines = 1 and "a\nb" arriving
    // together, all three bytes are returned. A negative count never ends the loop here.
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
