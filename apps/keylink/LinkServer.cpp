/*
 * Keeps a list of local connections that two sides work on. The server's own thread polls in
 * serve(), takes new connections and moves each one through its greeting in receive(), while
 * callers write to the greeted ones directly in send(). The mutex guards the list on both sides. A
 * pipe wakes the thread when the destructor wants it to end.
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

// The length is given because the text starts with a zero byte, at which a plain C string would
// end: 2 length bytes and 5 letters make 7.
const std::string kGreeting("\x00\x05Hello", 7);

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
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
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0) {
        // The message is made before close(), which may change errno. The socket is closed by hand
        // because the destructor does not run when a constructor throws.
        const auto error = systemError("cannot listen on 127.0.0.1:" + std::to_string(port));
        ::close(listenFd_);
        throw error;
    }
    // Reads the address back, since for port 0 the system has only now chosen the number.
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(listenFd_);
        throw systemError("cannot make a pipe");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // Started last, because serve() uses the descriptors set above.
    thread_ = std::thread([this] { serve(); });
}

LinkServer::~LinkServer() {
    // The value does not matter: serve() returns on any event on the pipe. The join has to come
    // before the closing, or the thread could still be using the descriptors.
    const char stop = 0;
    [[maybe_unused]] auto written = ::write(wakeWrite_, &stop, 1);
    thread_.join();
    closeAll();
    ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void LinkServer::serve() {
    while (true) {
        // Rebuilt each round: index 0 is the wake pipe, 1 the listening socket, and connections
        // follow from 2. The lock is released before poll(), so send() is not held up while the
        // thread waits.
        std::vector<pollfd> watched{{wakeRead_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        {
            std::lock_guard lock(mutex_);
            for (const Connection& c : connections_) watched.push_back({c.fd, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            log_(std::string("polling failed: ") + std::strerror(errno));
            return;
        }
        if (watched[0].revents) return;
        // Called before the lock is taken, because accept() locks the same mutex, which is not
        // recursive.
        if (watched[1].revents & POLLIN) accept();
        std::lock_guard lock(mutex_);
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (!watched[i].revents) continue;
            for (auto it = connections_.begin(); it != connections_.end(); ++it) {
                // Looked up by descriptor, not by position, since send() may have removed
                // connections during the poll.
                if (it->fd != watched[i].fd) continue;
                if (!receive(*it)) {
                    ::close(it->fd);
                    connections_.erase(it);
                }
                break;
            }
        }
        // Sent after each round, changed or not; waitForPiano() tests its condition again on
        // waking.
        greetedChanged_.notify_all();
    }
}

void LinkServer::accept() {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard lock(mutex_);
    connections_.push_back({fd, {}, false});
}

bool LinkServer::receive(Connection& connection) {
    char bytes[256];
    // Does not block, as the mutex is held here. Having nothing to read or being interrupted is no
    // failure; 0 means the other side closed.
    const ssize_t got = ::recv(connection.fd, bytes, sizeof bytes, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
        if (connection.greeted) log_("a piano went away");
        return false;
    }
    // What it sends is still read and dropped, since unread bytes would make poll() return at once
    // each time.
    if (got < 0 || connection.greeted) return true;  // a greeted piano only listens
    connection.greeting.append(bytes, std::size_t(got));
    // Compares only what has arrived: 4 matching bytes keep the connection waiting for the other
    // 3, while a wrong first byte closes it at once.
    const std::size_t compared = std::min(connection.greeting.size(), kGreeting.size());
    if (connection.greeting.compare(0, compared, kGreeting, 0, compared) != 0) {
        log_("refused a connection that did not greet like a piano");
        return false;
    }
    if (connection.greeting.size() >= kGreeting.size()) {
        connection.greeted = true;
        log_("a piano connected");
    }
    return true;
}

void LinkServer::send(const std::string& text) {
    // Held while writing and logging, so the log function must not call back into a method that
    // takes this mutex.
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (!it->greeted) {
            ++it;
            continue;
        }
        std::size_t sent = 0;
        while (sent < text.size()) {
            // One call may take only part of the text: if 60 of 100 bytes go, the next starts at
            // 60. MSG_NOSIGNAL turns a broken connection into an error return instead of a
            // SIGPIPE.
            const ssize_t n = ::send(it->fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            sent += std::size_t(n);
        }
        if (sent < text.size()) {
            log_("a piano went away");
            ::close(it->fd);
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t LinkServer::greetedCount() const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const Connection& c : connections_) count += c.greeted ? 1 : 0;
    return count;
}

bool LinkServer::waitForPiano(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return greetedChanged_.wait_for(lock, limit, [this] {
        for (const Connection& c : connections_)
            if (c.greeted) return true;
        return false;
    });
}

void LinkServer::closeAll() {
    std::lock_guard lock(mutex_);
    for (const Connection& c : connections_) ::close(c.fd);
    connections_.clear();
}

}  // namespace keylink
