#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace update_server {

// One accepted connection as the HTTP library reads and writes it, plain or TLS. Every read
// of a request counts against one deadline for the whole request, so a client that sends
// its headers a byte at a time is cut off when the deadline passes, however short its pauses.
class ConnectionStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // Takes the socket; `tls` (may be null) is the server's TLS context.
    ConnectionStream(int socket, SSL_CTX* tls, std::chrono::milliseconds writeTimeout, Now now = Clock::now);
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;
    ~ConnectionStream() override;

    // Reads after this moment fail, until the next call.
    void setReadDeadline(Clock::time_point deadline) {
        deadline_ = deadline;
        late_ = false;
    }
    // A read failed because the deadline had passed or passed while it waited.
    bool late() const { return late_; }
    // The TLS handshake, within the read deadline; true at once for a plain connection.
    bool handshake();
    // Waits up to `idle` for the first byte of another request on a kept-alive connection.
    bool waitForRequest(std::chrono::milliseconds idle);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

private:
    bool hasBuffered() const;
    // The time left for a read, at least a microsecond; none once the deadline has passed.
    std::optional<std::chrono::microseconds> timeLeft() const;
    ssize_t receive(char* ptr, size_t size);

    int socket_;
    SSL* ssl_ = nullptr;
    std::chrono::milliseconds writeTimeout_;
    Now now_;
    Clock::time_point deadline_;
    bool late_ = false;
    std::array<char, 4096> buffer_{};
    std::size_t bufferStart_ = 0;
    std::size_t bufferEnd_ = 0;
};

}  // namespace update_server
