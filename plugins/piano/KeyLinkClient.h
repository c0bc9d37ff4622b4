#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/NotificationSource.h"

namespace platform {
class TcpSocket;
}

namespace plugins::piano {

// The piano's side of the key link on the teacher's device: connects once to the local
// service, greets it with "Hello" (a 16-bit length and the UTF-8 text) and hands every
// message received to the handler. When the service cannot be reached the piano goes on
// without it: nothing is reported and no new attempt is made.
class KeyLinkClient {
public:
    static constexpr int kDefaultPort = 60881;
    using Handler = std::function<void(std::string_view message)>;

    explicit KeyLinkClient(Handler handler);
    ~KeyLinkClient();
    KeyLinkClient(const KeyLinkClient&) = delete;
    KeyLinkClient& operator=(const KeyLinkClient&) = delete;

    void connect(int port = kDefaultPort);
    bool connected() const;

private:
    void onData();

    Handler handler_;
    std::shared_ptr<platform::TcpSocket> socket_;
};

}  // namespace plugins::piano
