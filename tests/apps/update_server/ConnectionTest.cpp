// How the server holds up against slow clients and a second server on its port.
#include <httplib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ConnectionStream.h"
#include "RunningServer.h"
#include "TestFiles.h"
#include "UpdateServer.h"
#include "platform/core/Error.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"

namespace update_server {
namespace {

using namespace std::chrono_literals;
using testing::RunningServer;

// A client that sends the start of a request and then nothing more.
class StalledClient {
public:
    explicit StalledClient(int port) : socket_(platform::testing::connectToLoopback(port)) {
        connected_ = socket_ >= 0;
        const std::string start = "GET /vado/?v=0&appid=12 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: slo";
        connected_ = connected_ && ::send(socket_, start.data(), start.size(), MSG_NOSIGNAL) > 0;
    }
    StalledClient(const StalledClient&) = delete;
    StalledClient& operator=(const StalledClient&) = delete;
    ~StalledClient() { ::close(socket_); }

    bool connected() const { return connected_; }
    // Waits (20 s at most) for the server to end the connection; what it sent before, if any.
    std::optional<std::string> waitForClose() const {
        timeval limit{20, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string received;
        std::array<char, 1024> buffer{};
        for (;;) {
            const ssize_t n = ::recv(socket_, buffer.data(), buffer.size(), 0);
            if (n == 0 || (n < 0 && errno == ECONNRESET)) return received;
            if (n < 0) return std::nullopt;
            received.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }

private:
    int socket_;
    bool connected_ = false;
};

class ConnectionTest : public ::testing::Test {
protected:
    ConnectionTest() { testing::writeFile(root_.file("12/26/update.zip"), "zip of 26"); }

    ServerOptions options() const {
        ServerOptions o;
        o.root = root_.path();
        return o;
    }

    static void expectQueryAnswered(int port, std::chrono::seconds patience) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(patience);
        const auto reply = client.Get("/vado/?v=0&appid=12");
        ASSERT_TRUE(reply) << httplib::to_string(reply.error());
        EXPECT_EQ(reply->body, R"({"code":0,"data":[{"list":["update.zip"],"ver":26}]})");
    }

    platform::testing::TempDir root_;
};

TEST_F(ConnectionTest, SlowHeaderClientsDoNotStarveQueries) {
    RunningServer running(options());
    std::vector<std::unique_ptr<StalledClient>> stalled;
    for (int i = 0; i < 64; ++i) {
        stalled.push_back(std::make_unique<StalledClient>(running.port()));
        ASSERT_TRUE(stalled.back()->connected());
    }
    for (int i = 0; i < 10; ++i) expectQueryAnswered(running.port(), 2s);
}

TEST_F(ConnectionTest, ConnectionsBeyondThePoolWaitUntilSlowRequestsAreDropped) {
    ServerOptions o = options();
    o.maxConnections = 2;
    o.limits.requestTimeout = 300ms;
    RunningServer running(o);
    StalledClient first(running.port());
    StalledClient second(running.port());
    ASSERT_TRUE(first.connected() && second.connected());
    // Both threads are held by the stalled requests until their deadline drops them.
    expectQueryAnswered(running.port(), 10s);
    const auto sent = first.waitForClose();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->find("200 OK"), std::string::npos) << *sent;
}

TEST_F(ConnectionTest, SecondServerOnTheSamePortRefusesToStart) {
    RunningServer running(options());
    ServerOptions o = options();
    o.port = running.port();
    UpdateServer second(o);
    EXPECT_THROW(second.bind(), platform::Error);
    expectQueryAnswered(running.port(), 2s);
}

// A socket pair whose reading end is a ConnectionStream on a clock the test moves.
class ConnectionStreamTest : public ::testing::Test {
protected:
    ConnectionStreamTest() {
        int pair[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        peer_ = pair[1];
        stream_ = std::make_unique<ConnectionStream>(pair[0], nullptr, 1000ms, [this] { return now_; });
    }
    ~ConnectionStreamTest() override { ::close(peer_); }

    void send(const std::string& bytes) const { ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size())); }
    std::string read() const {
        std::array<char, 64> buffer{};
        const ssize_t n = stream_->read(buffer.data(), buffer.size());
        return n < 0 ? "<failed>" : std::string(buffer.data(), static_cast<std::size_t>(n));
    }

    ConnectionStream::Clock::time_point now_{};
    int peer_ = -1;
    std::unique_ptr<ConnectionStream> stream_;
};

TEST_F(ConnectionStreamTest, DeadlineCoversTheWholeRequestNotEachRead) {
    stream_->setReadDeadline(now_ + 1000ms);
    // A byte every 400 ms never makes a single read wait long, yet the request is late.
    for (const char* piece : {"G", "E", "T"}) {
        send(piece);
        EXPECT_EQ(read(), piece);
        now_ += 400ms;
    }
    send(" /");
    EXPECT_EQ(read(), "<failed>");
    EXPECT_TRUE(stream_->late());
    // The next request has a deadline of its own.
    stream_->setReadDeadline(now_ + 1000ms);
    EXPECT_EQ(read(), " /");
}

}  // namespace
}  // namespace update_server
