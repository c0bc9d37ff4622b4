#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/NotificationSource.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Value.h"

namespace platform {

class AddressLookup;
struct SocketAddress;

// A TCP client connection driven by the event loop; nothing blocks. Notifications:
//   CONNECT      the connection is up;
//   IO_ERROR     connecting failed (refused, unreachable, unknown host, timed out) or a
//                write failed; payload: the reason. The socket is closed afterwards;
//   SOCKET_DATA  bytes arrived; payload: how many;
//   CLOSE        the peer closed the connection (not sent for close()).
// Written bytes go out at flush() or, at the latest, on the loop's next turn.
// Create it with create(): a listener may drop the last reference while it runs.
class TcpSocket : public NotificationSource {
public:
    static constexpr const char* CONNECT = "connect";
    static constexpr const char* IO_ERROR = "ioError";
    static constexpr const char* SOCKET_DATA = "socketData";
    static constexpr const char* CLOSE = "close";

    static constexpr std::size_t kMaxUtfBytes = 65535;

    static std::shared_ptr<TcpSocket> create();
    ~TcpSocket() override;

    // Closes any earlier connection first. host is a name or a numeric address.
    void connect(const std::string& host, int port);
    bool connected() const { return state_ == State::Connected; }
    // How long connecting may take before IO_ERROR; 20 s unless changed.
    void setConnectTimeout(std::int64_t ms) { connectTimeoutMs_ = ms; }

    // Queues a 16-bit big-endian byte length and the UTF-8 bytes. Throws Error when the
    // text is longer than 65535 bytes or the socket is not connected.
    void writeUTF(std::string_view text);
    // Sends what is queued as far as the system takes it now; the rest follows when the
    // connection can take more.
    void flush();

    std::size_t bytesAvailable() const { return received_.size(); }
    // Every byte received so far as UTF-8 text, except the start of a character whose
    // remaining bytes have not arrived; those stay for the next read.
    std::string readAvailableUTF();

    // Ends the connection (what is queued is sent if the system takes it at once) and drops
    // the bytes not read. Sends no notification.
    void close();

private:
    struct Token {};  // only create() makes sockets

public:
    explicit TcpSocket(Token);

private:
    enum class State { Idle, Resolving, Connecting, Connected, PeerClosed };

    void onAddresses(std::vector<SocketAddress> addresses, std::string error);
    void tryNextAddress();
    void onConnectReady();
    void onReady(int events);
    void becomeConnected();
    void receive();
    std::string sendQueuedNow();
    void scheduleFlush();
    void watchFor(int events);
    void fail(const std::string& reason);
    void failLater(const std::string& reason);
    void closeDescriptor();
    void cancelTimeout();

    State state_ = State::Idle;
    int fd_ = -1;
    WatchId watch_ = 0;
    TimerId timeout_ = 0;
    std::int64_t connectTimeoutMs_ = 20'000;
    std::uint64_t generation_ = 0;  // changes with each connect and close; stale work checks it
    bool flushQueued_ = false;
    std::string host_;
    std::unique_ptr<AddressLookup> lookup_;
    std::vector<SocketAddress> addresses_;
    std::size_t nextAddress_ = 0;
    std::string lastError_;
    Bytes received_;
    Bytes outgoing_;
};

}  // namespace platform
