#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/EventLoop.h"
#include "platform/io/LineBuffer.h"

namespace platform {
class TcpSocket;
}

namespace plugins::piano {

// The piano's side of the key link on the teacher's device: connects to the local
// service, greets it with "Hello" (a 16-bit length and the UTF-8 text) and hands every
// message received to the handler. The service may start after the piano or go away:
// until stopRetrying(), a failed or lost connection is tried again, after kFirstRetryMs
// and then twice as long each time, up to kLongestRetryMs. The piano works on without it.
// Messages are lines: one that a read ends inside waits for the rest.
class KeyLinkClient {
public:
    static constexpr int kDefaultPort = 60881;
    static constexpr std::int64_t kFirstRetryMs = 500;
    static constexpr std::int64_t kLongestRetryMs = 4000;
    // A message is a short line; a longer one is no message, however it arrives.
    static constexpr std::size_t kMaxMessage = 256;
    using Handler = std::function<void(std::string_view message)>;
    // Told when the link comes up (true) and when it is lost (false).
    using StateHandler = std::function<void(bool up)>;

    KeyLinkClient(Handler handler, StateHandler onState);
    ~KeyLinkClient();
    KeyLinkClient(const KeyLinkClient&) = delete;
    KeyLinkClient& operator=(const KeyLinkClient&) = delete;

    void connect(int port = kDefaultPort);
    // No new attempt after this one; a connection that is up stays.
    void stopRetrying();
    bool connected() const;

private:
    void onData();
    void onLost();
    void retryLater();

    Handler handler_;
    StateHandler onState_;
    std::shared_ptr<platform::TcpSocket> socket_;
    platform::LineBuffer lines_{kMaxMessage};
    int port_ = kDefaultPort;
    bool retrying_ = true;
    bool up_ = false;
    std::int64_t nextRetryMs_ = kFirstRetryMs;
    platform::TimerId retry_ = 0;
};

}  // namespace plugins::piano
