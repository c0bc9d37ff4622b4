/*
 * Drives a TcpSocket on the test's event loop against a real listener on the loopback address. The
 * fixture's listeners turn each of four notification types into a text in one list, and the tests
 * run the loop until that list is long enough, then compare it. The far end of a connection is a
 * plain descriptor used with blocking calls, so bytes must have left the socket, by flush() or a
 * turn of the loop, before the test reads them there. Most tests begin by connecting, which leaves
 * "connect" as the first entry.
 */
#include "platform/net/TcpSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Error.h"
#include "platform/core/Event.h"
#include "platform/testing/LoopbackListener.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/ManualClockTest.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::int64_t kWaitMs = 20'000;
constexpr int kPeerWaitMs = 20'000;

// The server's end of one accepted connection, driven by the test with blocking calls.
// The test only reads what the socket has already flushed, so it never waits on the loop.
class Peer {
public:
    // Takes ownership of the descriptor, which the destructor closes. Copying is ruled out because
    // two owners would close the same number twice.
    explicit Peer(int fd) : fd_(fd) {}
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer() { closeConnection(); }

    void send(const std::string& bytes) const {
        // MSG_NOSIGNAL turns a write to an ended connection into an error return; without it
        // SIGPIPE could end the whole test process. A partial send fails the assertion too.
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Exactly count bytes, or fewer when they do not come in time.
    std::string receive(std::size_t count) const {
        std::string bytes;
        while (bytes.size() < count) {
            pollfd ready{fd_, POLLIN, 0};
            // The wait applies to each chunk, not to the whole call, so a slow trickle of bytes
            // can take longer than kPeerWaitMs in total.
            if (::poll(&ready, 1, kPeerWaitMs) <= 0) break;
            char chunk[4096];
            // Asking for no more than is still missing leaves later bytes in the kernel for the
            // next receive(). A result of 0 means the other side has ended the connection, and the
            // loop stops early with what it has.
            const ssize_t n = ::recv(fd_, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
            if (n <= 0) break;
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
        return bytes;
    }
    void closeConnection() {
        if (fd_ >= 0) ::close(fd_);
        // Tests close the connection by hand and the destructor calls this again. Without the
        // reset, the second call could close an unrelated descriptor that had been given the same
        // number.
        fd_ = -1;
    }

private:
    int fd_;
};

// The connection made to the listener; the kernel has queued it once "connect" arrived.
std::unique_ptr<Peer> acceptPeer(const testing::LoopbackListener& listener) {
    const int fd = listener.accept(std::chrono::milliseconds(kPeerWaitMs));
    return fd < 0 ? nullptr : std::make_unique<Peer>(fd);
}

// Each notification as "type" or "type:payload", in order of arrival.
class TcpSocketTest : public testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        socket_ = TcpSocket::create();
        for (const char* type : {TcpSocket::CONNECT, TcpSocket::IO_ERROR, TcpSocket::SOCKET_DATA, TcpSocket::CLOSE}) {
            socket_->addEventListener(type, [this](Event& event) {
                // Only a payload that is not null is appended, so a connection reads "connect"
                // while eight received bytes read "socketData:8".
                const std::string payload = event.payload().isNull() ? "" : ":" + event.payload().toString();
                events_.push_back(event.type() + payload);
            });
        }
    }
    void TearDown() override {
        // The fixture lets go of the socket before the base class tears down, the reverse of
        // SetUp(). A test may already have reset the pointer, which does no harm here.
        socket_.reset();
        ManualClockTest::TearDown();
    }

    // The count covers everything recorded since the list was last cleared, so after
    // connectToServer() the first new notification is number 2.
    bool waitForEvents(std::size_t count) {
        return loop().runUntil([&] { return events_.size() >= count; }, kWaitMs);
    }
    std::unique_ptr<Peer> connectToServer() {
        socket_->connect("127.0.0.1", server_.port());
        // These checks don't stop the function, since ASSERT macros cannot be used where a value
        // is returned. Callers therefore test the returned peer before they use it.
        EXPECT_TRUE(waitForEvents(1));
        EXPECT_THAT(events_, ElementsAre("connect"));
        EXPECT_TRUE(socket_->connected());
        return acceptPeer(server_);
    }
    void drainLoop() {
        bool reached = false;
        // The posted callback gives the loop at least one turn, so tests can look for effects that
        // produce no notification of their own.
        loop().post([&] { reached = true; });
        ASSERT_TRUE(loop().runUntil([&] { return reached; }, kWaitMs));
    }

    testing::LoopbackListener server_;
    std::shared_ptr<TcpSocket> socket_;
    std::vector<std::string> events_;
};

TEST_F(TcpSocketTest, WriteUTFSendsABigEndianLengthAndTheBytes) {
    const auto peer = connectToServer();
    ASSERT_TRUE(peer);

    socket_->writeUTF("Hello");
    socket_->flush();
    // The explicit length 7 is needed because the text starts with a zero byte, where a string
    // built from the bare literal would end.
    EXPECT_EQ(peer->receive(7), std::string("\x00\x05Hello", 7));

    const std::string long300(300, 'k');
    socket_->writeUTF(long300);
    socket_->writeUTF("");
    socket_->writeUTF("\xE4\xB8\x96");  // one character, three bytes
    socket_->flush();
    // 300 is 0x012C, hence the prefix 01 2C. The three writes take 2 + 300, 2 + 0 and 2 + 3 bytes,
    // and the last shows that the prefix counts bytes, not characters.
    EXPECT_EQ(peer->receive(302 + 2 + 5), std::string("\x01\x2C", 2) + long300 + std::string("\x00\x00", 2) +
                                              std::string("\x00\x03\xE4\xB8\x96", 5));
}

TEST_F(TcpSocketTest, WrittenBytesLeaveOnTheLoopsNextTurnWithoutFlush) {
    const auto peer = connectToServer();
    ASSERT_TRUE(peer);
    socket_->writeUTF("Hi");
    drainLoop();
    EXPECT_EQ(peer->receive(4), std::string("\x00\x02Hi", 4));
}

TEST_F(TcpSocketTest, WriteUTFRefusesWhatItCannotSend) {
    EXPECT_THROW(socket_->writeUTF("early"), Error);  // not connected yet
    const auto peer = connectToServer();
    ASSERT_TRUE(peer);
    // 65535 is the largest length two bytes can hold, so one byte more has to be refused.
    // bytesAvailable() stays 0 because it counts received bytes, not written ones.
    EXPECT_THROW(socket_->writeUTF(std::string(65536, 'x')), Error);
    EXPECT_NO_THROW(socket_->writeUTF(std::string(65535, 'x')));
    EXPECT_EQ(socket_->bytesAvailable(), 0u);
}

TEST_F(TcpSocketTest, ACharacterSplitAcrossPacketsWaitsForItsLastByte) {
    const auto peer = connectToServer();
    ASSERT_TRUE(peer);

    peer->send("144,60\xE4\xB8");  // the first two bytes of U+4E16
    ASSERT_TRUE(waitForEvents(2));
    // Six ASCII bytes and two of the unfinished character make 8. Reading returns the six and
    // keeps the two for later.
    EXPECT_EQ(events_.back(), "socketData:8");
    EXPECT_EQ(socket_->readAvailableUTF(), "144,60");
    EXPECT_EQ(socket_->bytesAvailable(), 2u);

    peer->send("\x96,1");
    ASSERT_TRUE(waitForEvents(3));
    // The payload counts only the bytes that have just arrived, 3, although 5 are now waiting
    // together with the two kept back.
    EXPECT_EQ(events_.back(), "socketData:3");
    EXPECT_EQ(socket_->readAvailableUTF(), "\xE4\xB8\x96,1");
    EXPECT_EQ(socket_->bytesAvailable(), 0u);
    EXPECT_EQ(socket_->readAvailableUTF(), "");
}

TEST_F(TcpSocketTest, ThePeerClosingSendsCloseAfterTheLastData) {
    auto peer = connectToServer();
    ASSERT_TRUE(peer);

    peer->send("128,60\xE4");  // a cut-off character that can no longer be completed
    peer->closeConnection();
    ASSERT_TRUE(loop().runUntil([&] { return !events_.empty() && events_.back() == "close"; }, kWaitMs));

    EXPECT_THAT(events_, ElementsAre("connect", "socketData:7", "close"));
    EXPECT_FALSE(socket_->connected());
    // Once the connection has ended, the lone E4 is no longer held back but comes out as the
    // replacement character U+FFFD.
    EXPECT_EQ(socket_->readAvailableUTF(), "128,60\xEF\xBF\xBD");
}

TEST_F(TcpSocketTest, FailingToConnectIsAnIoError) {
    const testing::LoopbackListener refusing(testing::LoopbackListener::Mode::Refusing);
    struct Case {
        std::string host;
        int port;
        std::string reason;
    };
    const Case cases[] = {
        {"127.0.0.1", refusing.port(), "refused"},
        {"127.0.0.1", 0, "invalid port"},
        {"127.0.0.1", 70000, "invalid port"},
    };
    for (const Case& c : cases) {
        // The same socket is used again after each failure. Clearing the list makes the wait below
        // see this round's notification and not the previous one.
        events_.clear();
        socket_->connect(c.host, c.port);
        // Even a port that can be judged at once is reported from the loop, so a caller never gets
        // its listener run in the middle of connect().
        EXPECT_TRUE(events_.empty()) << "nothing is reported inside connect()";
        ASSERT_TRUE(waitForEvents(1)) << c.port;
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_THAT(events_[0], HasSubstr("ioError:"));
        EXPECT_THAT(events_[0], HasSubstr(c.reason));
        EXPECT_FALSE(socket_->connected());
    }
}

// A listener whose accept queue is full drops new handshakes, so connecting stays pending.
TEST_F(TcpSocketTest, ConnectingGivesUpAfterTheTimeout) {
    const testing::LoopbackListener full(testing::LoopbackListener::Mode::Refusing);
    ::listen(full.fd(), 0);
    std::vector<int> queued;
    // With a backlog of 0 Linux still queues one connection, so two attempts leave no room for the
    // socket's own. They are non-blocking because one that stays pending would otherwise hold up
    // the test.
    for (int i = 0; i < 2; ++i) {
        queued.push_back(testing::connectToLoopback(full.port(), SOCK_NONBLOCK));
    }

    socket_->setConnectTimeout(5000);
    socket_->connect("127.0.0.1", full.port());
    // The manual clock makes the limit exact: nothing at 4999 ms, the error at 5000 ms, without
    // any real waiting.
    advance(4999);
    EXPECT_TRUE(events_.empty());
    advance(1);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_THAT(events_[0], HasSubstr("timed out"));
    EXPECT_FALSE(socket_->connected());
    for (const int fd : queued) ::close(fd);
}

TEST_F(TcpSocketTest, ConnectsByHostName) {
    socket_->connect("localhost", server_.port());
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_THAT(events_, ElementsAre("connect"));
    EXPECT_TRUE(acceptPeer(server_));
}

TEST_F(TcpSocketTest, CloseEndsTheConnectionQuietly) {
    const auto peer = connectToServer();
    ASSERT_TRUE(peer);
    peer->send("unread");
    ASSERT_TRUE(waitForEvents(2));
    socket_->writeUTF("bye");
    socket_->close();
    drainLoop();

    // Closing from this side adds no "close" entry, unlike a close by the peer, and throws away
    // the six bytes that were not read.
    EXPECT_THAT(events_, ElementsAre("connect", "socketData:6"));
    EXPECT_FALSE(socket_->connected());
    EXPECT_EQ(socket_->bytesAvailable(), 0u);
    // What was written before close() still reached the peer, then the connection ended.
    EXPECT_EQ(peer->receive(5), std::string("\x00\x03" "bye", 5));
    EXPECT_EQ(peer->receive(1), "");
}

TEST_F(TcpSocketTest, AListenerMayDropTheLastReference) {
    auto peer = connectToServer();
    ASSERT_TRUE(peer);
    bool dropped = false;
    // The test holds no other reference, so this releases the socket while it is still notifying
    // its listeners. The loop gets another turn afterwards, so that remaining work would also run
    // without the test's reference.
    socket_->addEventListener(TcpSocket::SOCKET_DATA, [&](Event&) {
        socket_.reset();
        dropped = true;
    });
    // Data and the peer's close arrive in one read: the socket still has work after the
    // listener that drops it.
    peer->send("x");
    peer->closeConnection();
    ASSERT_TRUE(loop().runUntil([&] { return dropped; }, kWaitMs));
    drainLoop();
    EXPECT_EQ(socket_, nullptr);
}

}  // namespace
}  // namespace platform
