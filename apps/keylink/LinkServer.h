#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace keylink {

// The key link's listening side: accepts pianos on 127.0.0.1 (never on other addresses),
// waits for each one's greeting (a 16-bit big-endian length 5 and "Hello") and from then
// on sends it every message given to send(). A connection whose first bytes are not the
// greeting is closed. Connections run on a thread of their own.
//
// send() may be called from any thread and never waits: it writes what the connection
// takes at once (Nagle's delay off, so a note leaves when its event is read) and queues
// the rest for the connection's thread. A piano that stops reading is dropped once its
// queue holds more than kMaxQueuedBytes, so one stuck piano holds up nothing else. When
// the server goes, each piano gets what is queued for it (within kCloseWait) and a closed
// connection.
class LinkServer {
public:
    static constexpr int kDefaultPort = 60881;
    static constexpr std::size_t kMaxQueuedBytes = 64 * 1024;
    static constexpr std::chrono::milliseconds kCloseWait{500};
    using Log = std::function<void(const std::string&)>;
    using Clock = std::chrono::steady_clock;

    // Binds and listens; throws std::runtime_error naming the reason (port in use...).
    // Port 0 takes a free port (see port()).
    LinkServer(int port, Log log);
    ~LinkServer();
    LinkServer(const LinkServer&) = delete;
    LinkServer& operator=(const LinkServer&) = delete;

    int port() const { return port_; }

    // Sends the text to every greeted piano; a piano whose connection fails or that has
    // fallen behind is dropped.
    void send(const std::string& text);
    std::size_t greetedCount() const;
    // Waits until at least one piano has greeted, or the limit has passed.
    bool waitForPiano(std::chrono::milliseconds limit);
    // When the first piano greeted (nothing before), the start of anything played to it.
    std::optional<Clock::time_point> firstGreeting() const;

private:
    struct Connection {
        int fd;
        std::string greeting;  // bytes received before the greeting was complete
        bool greeted = false;
        std::string queued;  // written when the connection takes more
    };

    void serve();
    void accept();
    void wake();
    // False when the connection is to be closed.
    bool receive(Connection& connection);
    bool writeQueued(Connection& connection);
    void closeAll();

    int listenFd_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;
    int port_ = 0;
    Log log_;
    std::atomic<bool> stopping_ = false;
    mutable std::mutex mutex_;
    std::condition_variable greetedChanged_;
    std::vector<Connection> connections_;
    std::optional<Clock::time_point> firstGreeting_;
    std::thread thread_;
};

}  // namespace keylink
