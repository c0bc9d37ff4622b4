/*
 * Carries one outgoing TCP connection through name lookup, non-blocking connect, queued sends and
 * buffered reads, each stage resumed by an event loop callback. connect() starts the lookup and a
 * timer, tryNextAddress() walks the results, and once becomeConnected() has run, onReady() passes
 * readiness to sendQueuedNow() and receive(). Bytes to send wait in outgoing_ and bytes to read in
 * received_, while state_ decides what a callback may do. Callbacks that can reach a listener
 * first take a shared pointer to the socket, and generation_ tells delayed work whether its
 * connection still stands.
 */
#include "platform/net/TcpSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/io/Utf8.h"
#include "platform/net/AddressLookup.h"

namespace platform {

namespace {

std::string systemError(int error) { return std::strerror(error); }

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

// The socket must be owned by a shared_ptr: otherwise weak_from_this() is empty and posted flushes
// and failures would silently do nothing.
std::shared_ptr<TcpSocket> TcpSocket::create() { return std::make_shared<TcpSocket>(Token{}); }

TcpSocket::TcpSocket(Token) {}

TcpSocket::~TcpSocket() {
    // The timer and the descriptor watch call back through a plain `this`, so both must be gone
    // before the members are.
    cancelTimeout();
    closeDescriptor();
}

void TcpSocket::connect(const std::string& host, int port) {
    // This also raises generation_, so an IO_ERROR still posted for the previous attempt is
    // dropped.
    close();
    host_ = host + ":" + std::to_string(port);
    if (port < 1 || port > 65535) {
        failLater("invalid port in " + host_);
        return;
    }
    state_ = State::Resolving;
    // One timer covers the lookup and all address attempts together; it is not restarted for the
    // next address.
    timeout_ = EventLoop::get().setTimeout(connectTimeoutMs_, [this] {
        // The timer has fired, so its id is forgotten before fail() would try to cancel it.
        timeout_ = 0;
        const auto keepAlive = weak_from_this().lock();
        fail("connecting to " + host_ + " timed out");
    });
    lookup_ = std::make_unique<AddressLookup>(host, port, [this](std::vector<SocketAddress> addresses, std::string error) {
        onAddresses(std::move(addresses), std::move(error));
    });
}

void TcpSocket::onAddresses(std::vector<SocketAddress> addresses, std::string error) {
    const auto keepAlive = weak_from_this().lock();
    lookup_.reset();
    if (!error.empty()) {
        fail(error);
        return;
    }
    addresses_ = std::move(addresses);
    nextAddress_ = 0;
    state_ = State::Connecting;
    tryNextAddress();
}

// Tries the host's addresses in the resolver's order (IPv6 and IPv4 of "localhost", say)
// until one accepts.
void TcpSocket::tryNextAddress() {
    while (nextAddress_ < addresses_.size()) {
        // The index moves on before the attempt, so when onConnectReady() calls back in after a
        // failure, the next address is tried and not the same one again.
        const SocketAddress& address = addresses_[nextAddress_++];
        fd_ = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            lastError_ = systemError(errno);
            continue;
        }
        // Messages here are small and should leave at once.
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
            becomeConnected();
            return;
        }
        // The handshake goes on in the background. The descriptor turns writable when it has
        // succeeded or failed, which leads through onReady() to onConnectReady().
        if (errno == EINPROGRESS) {
            watchFor(EventLoop::Writable);
            return;
        }
        lastError_ = systemError(errno);
        closeDescriptor();
    }
    fail("cannot connect to " + host_ + ": " + lastError_);
}

void TcpSocket::onConnectReady() {
    int error = 0;
    socklen_t length = sizeof error;
    // Writable alone does not mean connected; SO_ERROR holds the outcome of the attempt, 0 for
    // success.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0) {
        becomeConnected();
        return;
    }
    lastError_ = systemError(error);
    closeDescriptor();
    tryNextAddress();
}

void TcpSocket::becomeConnected() {
    cancelTimeout();
    addresses_.clear();
    state_ = State::Connected;
    watchFor(EventLoop::Readable | (outgoing_.empty() ? 0 : EventLoop::Writable));
    dispatch(CONNECT);
}

void TcpSocket::onReady(int events) {
    const auto keepAlive = weak_from_this().lock();
    if (state_ == State::Connecting) {
        onConnectReady();
        return;
    }
    if (state_ != State::Connected) return;
    if (events & EventLoop::Writable) {
        if (const std::string error = sendQueuedNow(); !error.empty()) {
            fail(error);
            return;
        }
    }
    // A hangup is read like data, because recv() first hands over what is still buffered and only
    // then reports the end.
    if (events & (EventLoop::Readable | EventLoop::Hangup)) receive();
}

void TcpSocket::receive() {
    std::size_t arrived = 0;
    bool ended = false;
    std::string error;
    // Reads until the system has no more, so a burst gives one event: 40000 waiting bytes may come
    // as 16384, 16384 and 7232, then a single SOCKET_DATA with 40000.
    for (;;) {
        std::uint8_t chunk[16384];
        const ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
        if (count > 0) {
            received_.insert(received_.end(), chunk, chunk + count);
            arrived += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && wouldBlock(errno)) break;
        // A count of 0 is an orderly end by the peer and any other error a lost connection; both
        // finish with CLOSE, and only the second is logged.
        ended = true;
        if (count < 0) error = systemError(errno);
        break;
    }
    // The state changes before listeners run, so a SOCKET_DATA listener already sees connected()
    // as false and reads everything left. received_ is kept for it.
    if (ended) {
        closeDescriptor();
        outgoing_.clear();
        state_ = State::PeerClosed;
    }
    // connect() and close() raise the counter; a different value after the dispatch means CLOSE
    // would be reported for a connection the listener has already given up.
    const std::uint64_t generation = generation_;
    if (arrived > 0) dispatch(SOCKET_DATA, arrived);
    // A listener may have closed or reconnected the socket meanwhile.
    if (!ended || generation != generation_) return;
    if (!error.empty()) trace("[TcpSocket] connection to " + host_ + " lost: " + error);
    dispatch(CLOSE);
}

// Sends as much of the queue as the system takes now; returns why it failed, if it did.
std::string TcpSocket::sendQueuedNow() {
    std::size_t sent = 0;
    std::string error;
    while (sent < outgoing_.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t count = ::send(fd_, outgoing_.data() + sent, outgoing_.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            if (count < 0 && !wouldBlock(errno)) error = "cannot send to " + host_ + ": " + systemError(errno);
            break;
        }
    }
    outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(sent));
    // Writable is watched only while bytes remain, since an idle connection is nearly always
    // writable. If 6 of 10 queued bytes were taken, 4 stay and the next Writable sends them.
    if (error.empty()) watchFor(EventLoop::Readable | (outgoing_.empty() ? 0 : EventLoop::Writable));
    return error;
}

void TcpSocket::writeUTF(std::string_view text) {
    if (text.size() > kMaxUtfBytes)
        throw Error("TcpSocket::writeUTF: the text has " + std::to_string(text.size()) +
                    " bytes; at most 65535 fit the length prefix");
    if (!connected()) throw Error("TcpSocket::writeUTF: the socket is not connected");
    // High byte first: a text of 300 bytes is preceded by 1 and 44.
    outgoing_.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    outgoing_.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
    outgoing_.insert(outgoing_.end(), text.begin(), text.end());
    scheduleFlush();
}

void TcpSocket::flush() {
    if (!connected() || outgoing_.empty()) return;
    const std::string error = sendQueuedNow();
    if (!error.empty()) failLater(error);
}

void TcpSocket::scheduleFlush() {
    // Several writes in one turn share a single posted flush. If flush() was called by hand
    // meanwhile, the posted one finds the queue empty and returns.
    if (flushQueued_) return;
    flushQueued_ = true;
    const std::weak_ptr<Object> weak = weak_from_this();
    EventLoop::get().post([weak] {
        const auto self = std::static_pointer_cast<TcpSocket>(weak.lock());
        if (!self) return;
        self->flushQueued_ = false;
        self->flush();
    });
}

std::string TcpSocket::readAvailableUTF() {
    const std::string_view bytes(reinterpret_cast<const char*>(received_.data()), received_.size());
    // Once the connection is gone, a cut-off character can never be completed.
    const std::size_t ready = connected() ? Utf8::completePrefixLength(bytes) : bytes.size();
    std::string text = Utf8::sanitize(bytes.substr(0, ready));
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(ready));
    return text;
}

void TcpSocket::close() {
    ++generation_;
    // A single attempt whose result is ignored; what the system does not take is dropped below.
    if (connected() && !outgoing_.empty())
        ::send(fd_, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    cancelTimeout();
    closeDescriptor();
    lookup_.reset();
    addresses_.clear();
    received_.clear();
    outgoing_.clear();
    state_ = State::Idle;
}

// Everything is released and the state is Idle before the dispatch, so a listener can call
// connect() again from IO_ERROR. received_ is left alone: bytes that arrived earlier stay readable
// until the next connect() or close().
void TcpSocket::fail(const std::string& reason) {
    cancelTimeout();
    closeDescriptor();
    lookup_.reset();
    addresses_.clear();
    outgoing_.clear();
    state_ = State::Idle;
    dispatch(IO_ERROR, reason);
}

// For failures found inside a caller's own call, where a notification would surprise it:
// the socket is unusable at once and IO_ERROR follows on the loop.
void TcpSocket::failLater(const std::string& reason) {
    closeDescriptor();
    outgoing_.clear();
    state_ = State::Idle;
    const std::weak_ptr<Object> weak = weak_from_this();
    // If the caller closes or reconnects before the loop gets here, the generation differs and the
    // outdated failure is not reported.
    EventLoop::get().post([weak, generation = generation_, reason] {
        const auto self = std::static_pointer_cast<TcpSocket>(weak.lock());
        if (self && self->generation_ == generation) self->fail(reason);
    });
}

void TcpSocket::watchFor(int events) {
    // closeDescriptor() zeroes watch_, so a new descriptor gets its own watch and later calls only
    // change the events.
    if (watch_ == 0) watch_ = EventLoop::get().watchFd(fd_, events, [this](int ready) { onReady(ready); });
    else EventLoop::get().setWatchedEvents(watch_, events);
}

void TcpSocket::closeDescriptor() {
    // The watch goes before the descriptor, whose number the system may hand out again as soon as
    // it is closed.
    if (watch_ != 0) EventLoop::get().unwatchFd(watch_);
    watch_ = 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TcpSocket::cancelTimeout() {
    if (timeout_ != 0) EventLoop::get().cancel(timeout_);
    timeout_ = 0;
}

}  // namespace platform
