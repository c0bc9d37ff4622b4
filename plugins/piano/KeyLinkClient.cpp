#include "plugins/piano/KeyLinkClient.h"

#include "platform/net/TcpSocket.h"
#include "plugins/piano/KeyLinkMessage.h"

namespace plugins::piano {

KeyLinkClient::KeyLinkClient(Handler handler)
    : handler_(std::move(handler)), socket_(platform::TcpSocket::create()) {
    // The socket lives no longer than this client, so its listeners may hold `this`.
    socket_->addEventListener(platform::TcpSocket::CONNECT, [this](platform::Event&) {
        socket_->writeUTF("Hello");
        socket_->flush();
    });
    socket_->addEventListener(platform::TcpSocket::SOCKET_DATA, [this](platform::Event&) { onData(); });
}

KeyLinkClient::~KeyLinkClient() {
    socket_->removeAllEventListeners();
    socket_->close();
}

void KeyLinkClient::connect(int port) { socket_->connect("127.0.0.1", port); }

bool KeyLinkClient::connected() const { return socket_->connected(); }

void KeyLinkClient::onData() {
    const std::string received = socket_->readAvailableUTF();
    for (std::string_view message : KeyLinkMessage::split(received)) handler_(message);
}

}  // namespace plugins::piano
