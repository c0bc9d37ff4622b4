/*
 * Carries the bytes of one HTTP connection between its socket and the library, through OpenSSL
 * when there is a TLS session. read() hands out bytes from a small buffer and refills it through
 * receive(), which cuts the socket's receive timeout to what is left of the deadline before it can
 * block. The constructor's deadline has already passed, so setReadDeadline() must come before
 * handshake() and before the first read. Writes ignore that deadline and go by the send timeout
 * set once at construction.
 */
#include "ConnectionStream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace update_server {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A timeval wants its microseconds below one million, so 2'500'000 becomes 2 s and 500'000 us.
// Zero would tell the kernel to wait for ever, which is why timeLeft() yields no value instead of
// zero.
void setTimeout(int socket, int option, microseconds timeout) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1'000'000);
    value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1'000'000);
    ::setsockopt(socket, SOL_SOCKET, option, &value, sizeof value);
}

bool poll(int socket, short events, milliseconds timeout) {
    pollfd entry{socket, events, 0};
    int ready = -1;
    do ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    while (ready < 0 && errno == EINTR);
    // An error or hang-up on the socket counts as ready too, so the read or write that follows
    // reports it; a timeout gives false.
    return ready > 0;
}

void addressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    // The numeric flags avoid a name lookup, which could block. On failure ip and port keep the
    // caller's values.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

}  // namespace

ConnectionStream::ConnectionStream(int socket, SSL_CTX* tls, milliseconds writeTimeout, Now now)
    : socket_(socket), writeTimeout_(writeTimeout), now_(std::move(now)), deadline_(now_()) {
    setTimeout(socket_, SO_SNDTIMEO, writeTimeout_);
    if (tls) {
        ssl_ = SSL_new(tls);
        if (ssl_) SSL_set_fd(ssl_, socket_);
    }
}

// The TLS goodbye travels over the socket, so it must precede the close. SSL_free() leaves a
// descriptor given by SSL_set_fd() open; closing it is this class's job.
ConnectionStream::~ConnectionStream() {
    if (ssl_) {
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
    }
    ::close(socket_);
}

bool ConnectionStream::handshake() {
    if (!ssl_) return true;
    const auto left = timeLeft();
    if (!left) return false;
    setTimeout(socket_, SO_RCVTIMEO, *left);
    return SSL_accept(ssl_) == 1;
}

// Bytes can wait where poll() does not see them: in buffer_ or already decrypted inside OpenSSL.
// Without this test a second request that arrived together with the first would seem absent.
bool ConnectionStream::hasBuffered() const {
    return bufferStart_ < bufferEnd_ || (ssl_ && SSL_pending(ssl_) > 0);
}

bool ConnectionStream::waitForRequest(milliseconds idle) { return hasBuffered() || poll(socket_, POLLIN, idle); }

// The cast drops fractions, so 900 ns left already count as none.
std::optional<microseconds> ConnectionStream::timeLeft() const {
    const auto left = duration_cast<microseconds>(deadline_ - now_());
    if (left <= microseconds::zero()) return std::nullopt;
    return std::max(left, microseconds(1));
}

bool ConnectionStream::is_readable() const {
    if (hasBuffered()) return true;
    const auto left = timeLeft();
    // poll() counts whole milliseconds: 400 us would be cut to 0 and not wait at all, so one is
    // added.
    return left && poll(socket_, POLLIN, duration_cast<milliseconds>(*left) + milliseconds(1));
}

bool ConnectionStream::is_writable() const { return poll(socket_, POLLOUT, writeTimeout_); }

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (bufferStart_ == bufferEnd_) {
        const ssize_t received = receive(buffer_.data(), buffer_.size());
        // End of stream (0) and failure (-1) leave both indexes equal, so the buffer still counts
        // as empty.
        if (received <= 0) return received;
        bufferStart_ = 0;
        bufferEnd_ = static_cast<std::size_t>(received);
    }
    // May give less than asked: with 100 bytes buffered and a size of 300 it returns 100, and the
    // rest takes another call.
    const std::size_t n = std::min(size, bufferEnd_ - bufferStart_);
    std::memcpy(ptr, buffer_.data() + bufferStart_, n);
    bufferStart_ += n;
    return static_cast<ssize_t>(n);
}

// One read from the connection, waiting no longer than the deadline allows.
ssize_t ConnectionStream::receive(char* ptr, size_t size) {
    // Bytes that are already decrypted need no waiting, so they are handed out even after the
    // deadline.
    if (!ssl_ || SSL_pending(ssl_) == 0) {
        const auto left = timeLeft();
        if (!left) {
            late_ = true;
            return -1;
        }
        setTimeout(socket_, SO_RCVTIMEO, *left);
    }
    ssize_t n = -1;
    if (ssl_) {
        const int result = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
        // The peer's orderly TLS close becomes 0, as recv() reports it on a plain socket; other
        // failures become -1.
        n = result > 0 ? result : (SSL_get_error(ssl_, result) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
    } else {
        do n = ::recv(socket_, ptr, size, 0);
        while (n < 0 && errno == EINTR);
    }
    // An expired socket timeout looks like any other failed read; the clock tells it from a reset
    // connection.
    if (n < 0 && !timeLeft()) late_ = true;
    return n;
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (ssl_) {
        const int n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
        return n > 0 ? n : -1;
    }
    ssize_t n = -1;
    // Without MSG_NOSIGNAL a client that has gone away would raise SIGPIPE, which ends the process
    // by default. The count returned may be below size.
    do n = ::send(socket_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, length, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, length, ip, port);
}

}  // namespace update_server
