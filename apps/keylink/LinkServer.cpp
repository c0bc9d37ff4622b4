/*
 * Serves TCP connections on the loopback address and sends text to those that opened with the
 * expected greeting. A thread of its own accepts, reads greetings and writes out text that could
 * not be sent at once, while send() writes directly from the caller's thread. mutex_ guards the
 * connection list and the first greeting time between them. A pipe interrupts the thread's poll
 * when there is queued text to watch or the server is stopping.
 */
#include "LinkServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace keylink {
namespace {

// The length is given explicitly because the text begins with a zero byte, at which a plain C
// string would end.
const std::string kGreeting("\x00\x05Hello", 7);

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Writes as much of the bytes as the connection takes now; false when it has failed.
bool writeNow(int fd, std::string& bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that could end the process. What was accepted is cut from the front of the string, so
        // after a partial write the rest is ready for the next try.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;
        bytes.erase(0, std::size_t(n));
    }
    return true;
}

}  // namespace

LinkServer::LinkServer(int port, Log log) : log_(std::move(log)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw systemError("cannot make a socket");
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    // Only programs on the same machine can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0) {
        // The error text is made before the socket is closed, since close() may change errno. No
        // destructor runs when a constructor throws, so the descriptor has to be released by hand.
        const auto error = systemError("cannot listen on 127.0.0.1:" + std::to_string(port));
        ::close(listenFd_);
        throw error;
    }
    // Reads back the port actually bound, which matters when port is 0 and the system picks a free
    // one.
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(listenFd_);
        throw systemError("cannot make a pipe");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // Started last, because serve() uses both the listening socket and the pipe from its first
    // round.
    thread_ = std::thread([this] { serve(); });
}

LinkServer::~LinkServer() {
    // The flag is set before the wake-up, so the thread finds it when poll returns. The
    // descriptors are closed only after the join, when nothing can be polling them.
    stopping_ = true;
    wake();
    thread_.join();
    closeAll();
    ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void LinkServer::wake() {
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] auto written = ::write(wakeWrite_, &byte, 1);
}

void LinkServer::serve() {
    while (!stopping_) {
        // Slot 0 is the pipe, slot 1 the listening socket, and connections follow from slot 2. The
        // list is rebuilt each round, with the lock released before the wait so that send() is not
        // held up.
        std::vector<pollfd> watched{{wakeRead_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        {
            std::lock_guard lock(mutex_);
            // POLLOUT is asked for only while text is queued. An idle socket is nearly always
            // writable, so asking regardless would keep the loop spinning.
            for (const Connection& c : connections_)
                watched.push_back({c.fd, short(POLLIN | (c.queued.empty() ? 0 : POLLOUT)), 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            log_(std::string("polling failed: ") + std::strerror(errno));
            return;
        }
        if (watched[0].revents) {
            char drained[64];
            // Reads until the non-blocking pipe is empty, as leftover bytes would make the next
            // poll return at once.
            while (::read(wakeRead_, drained, sizeof drained) > 0) {}
        }
        if (stopping_) return;
        // Called before the lock below is taken, because accept() locks mutex_ itself. The new
        // connection is first polled in the next round.
        if (watched[1].revents & POLLIN) accept();
        std::lock_guard lock(mutex_);
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (!watched[i].revents) continue;
            // Looked up by descriptor rather than position, since send() may have erased
            // connections during the wait.
            for (auto it = connections_.begin(); it != connections_.end(); ++it) {
                if (it->fd != watched[i].fd) continue;
                const bool keep = (!(watched[i].revents & POLLOUT) || writeQueued(*it)) && receive(*it);
                if (!keep) {
                    ::close(it->fd);
                    connections_.erase(it);
                }
                break;
            }
        }
        // Sent each round whether or not a greeting came in; waitForPiano() checks the list again
        // for itself.
        greetedChanged_.notify_all();
    }
}

void LinkServer::accept() {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // Turns off Nagle's algorithm, so short texts go out without waiting to be merged with later
    // ones.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard lock(mutex_);
    connections_.push_back({fd, {}, false, {}});
}

bool LinkServer::receive(Connection& connection) {
    char bytes[256];
    const ssize_t got = ::recv(connection.fd, bytes, sizeof bytes, MSG_DONTWAIT);
    // Zero bytes mean that the other side closed. EAGAIN and EINTR only mean that there is nothing
    // to read now, so the connection is kept.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        if (connection.greeted) log_("a piano went away");
        return false;
    }
    if (got < 0 || connection.greeted) return true;  // a greeted piano only listens
    connection.greeting.append(bytes, std::size_t(got));
    // The greeting may arrive in pieces, so only the part both have is compared: after 3 bytes,
    // those 3 must match the first 3 of the 7. A wrong start is thus refused without waiting for
    // the rest.
    const std::size_t compared = std::min(connection.greeting.size(), kGreeting.size());
    if (connection.greeting.compare(0, compared, kGreeting, 0, compared) != 0) {
        log_("refused a connection that did not greet like a piano");
        return false;
    }
    if (connection.greeting.size() >= kGreeting.size()) {
        connection.greeted = true;
        // Set once and kept, even after that connection has gone.
        if (!firstGreeting_) firstGreeting_ = Clock::now();
        log_("a piano connected");
    }
    return true;
}

bool LinkServer::writeQueued(Connection& connection) {
    if (writeNow(connection.fd, connection.queued)) return true;
    log_("a piano went away");
    return false;
}

void LinkServer::send(const std::string& text) {
    std::lock_guard lock(mutex_);
    bool queued = false;
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (!it->greeted) {
            ++it;
            continue;
        }
        // Noted before the new text is appended. Writing directly is tried only with an empty
        // queue, and text left over stays queued in its order.
        const bool waiting = !it->queued.empty();
        it->queued += text;
        // Behind what is queued already, the text waits its turn on the connection's thread.
        const bool alive = waiting || writeNow(it->fd, it->queued);
        if (!alive) log_("a piano went away");
        else if (it->queued.size() > kMaxQueuedBytes) log_("a piano that stopped reading was dropped");
        // The limit applies to what remains after the write attempt, and a queue of exactly
        // kMaxQueuedBytes is still accepted.
        if (!alive || it->queued.size() > kMaxQueuedBytes) {
            ::close(it->fd);
            it = connections_.erase(it);
            continue;
        }
        queued = queued || !it->queued.empty();
        ++it;
    }
    // The thread may be waiting on a list built without POLLOUT for this connection; waking it
    // makes it build a new one.
    if (queued) wake();
}

std::size_t LinkServer::greetedCount() const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const Connection& c : connections_) count += c.greeted ? 1 : 0;
    return count;
}

bool LinkServer::waitForPiano(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Returns at once if a greeted connection exists, and false when the limit passes without one.
    // The lock is released during the wait, so the thread can go on handling greetings.
    return greetedChanged_.wait_for(lock, limit, [this] {
        for (const Connection& c : connections_)
            if (c.greeted) return true;
        return false;
    });
}

std::optional<LinkServer::Clock::time_point> LinkServer::firstGreeting() const {
    std::lock_guard lock(mutex_);
    return firstGreeting_;
}

// Each piano gets what is queued for it, as far as it reads within kCloseWait, and then
// the end of the connection rather than a reset.
void LinkServer::closeAll() {
    std::lock_guard lock(mutex_);
    // One deadline covers all connections together, so closing many does not multiply the wait.
    const auto deadline = Clock::now() + kCloseWait;
    for (Connection& c : connections_) {
        while (!c.queued.empty() && writeNow(c.fd, c.queued) && !c.queued.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd writable{c.fd, POLLOUT, 0};
            if (left.count() <= 0 || ::poll(&writable, 1, int(left.count())) <= 0) break;
        }
        ::shutdown(c.fd, SHUT_WR);
        ::close(c.fd);
    }
    connections_.clear();
}

}  // namespace keylink
