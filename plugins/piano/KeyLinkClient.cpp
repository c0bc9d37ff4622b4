/*
 * Runs the link as a loop of socket events: connect() opens the socket, arriving data is cut into
 * lines for the handler, and an error or a close arms one timer that calls connect() again with
 * the same port. The retry delay grows across failed attempts and starts over once a connection
 * comes up.
 */
#include "plugins/piano/KeyLinkClient.h"

#include <algorithm>

#include "platform/net/TcpSocket.h"

namespace plugins::piano {

KeyLinkClient::KeyLinkClient(Handler handler, StateHandler onState)
    : handler_(std::move(handler)), onState_(std::move(onState)), socket_(platform::TcpSocket::create()) {
    // The socket lives no longer than this client, so its listeners may hold `this`.
    socket_->addEventListener(platform::TcpSocket::CONNECT, [this](platform::Event&) {
        socket_->writeUTF("Hello");
        socket_->flush();
        nextRetryMs_ = kFirstRetryMs;
        up_ = true;
        if (onState_) onState_(true);
    });
    socket_->addEventListener(platform::TcpSocket::SOCKET_DATA, [this](platform::Event&) { onData(); });
    socket_->addEventListener(platform::TcpSocket::IO_ERROR, [this](platform::Event&) { onLost(); });
    socket_->addEventListener(platform::TcpSocket::CLOSE, [this](platform::Event&) { onLost(); });
}

KeyLinkClient::~KeyLinkClient() {
    // The timer's callback holds `this`, so it must not be left pending once the client is gone.
    if (retry_) platform::EventLoop::get().cancel(retry_);
    socket_->removeAllEventListeners();
    socket_->close();
}

void KeyLinkClient::connect(int port) {
    port_ = port;
    lines_ = platform::LineBuffer(kMaxMessage);  // a line cut by a lost connection never ends
    socket_->connect("127.0.0.1", port);
}

void KeyLinkClient::stopRetrying() {
    retrying_ = false;
    if (retry_) platform::EventLoop::get().cancel(retry_);
    retry_ = 0;
}

bool KeyLinkClient::connected() const { return socket_->connected(); }

void KeyLinkClient::onData() {
    const std::string received = socket_->readAvailableUTF();
    for (const platform::LineBuffer::Line& line : lines_.add(received))
        if (!line.cut && !line.text.empty()) handler_(line.text);
}

void KeyLinkClient::onLost() {
    // An attempt that never came up reports no loss, but it still leads to a retry.
    if (up_) {
        up_ = false;
        if (onState_) onState_(false);
    }
    retryLater();
}

void KeyLinkClient::retryLater() {
    // An error and a close may both report the same loss; the pending timer keeps the second from
    // doubling the delay.
    if (!retrying_ || retry_) return;
    retry_ = platform::EventLoop::get().setTimeout(nextRetryMs_, [this] {
        // Cleared first, or a failure of this attempt could not arm the next timer.
        retry_ = 0;
        connect(port_);
    });
    // The waits run 500, 1000, 2000 and 4000 ms, then stay at 4000.
    nextRetryMs_ = std::min(nextRetryMs_ * 2, kLongestRetryMs);
}

}  // namespace plugins::piano
