#include "apps/classroom/ClassroomConnection.h"

#include <random>

#include "apps/classroom/ClassroomSettings.h"
#include "platform/core/Log.h"
#include "platform/net/MqttClient.h"

namespace classroom {

namespace {

// Unique per running client, so that two devices on one account do not push each other
// off the broker, and kept across reconnects so that the broker keeps the session.
std::string clientIdFor(const ClassroomSettings& settings) {
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += digits[random() % 16];
    return "vemo-" + settings.classroom + "-" + settings.user + "-" + suffix;
}

}  // namespace

ClassroomConnection::ClassroomConnection(const ClassroomSettings& settings)
    : topics_(settings.classroom), classroom_(settings.classroom) {
    client_ = std::make_unique<platform::MqttClient>(settings.clientOptions(clientIdFor(settings)));
    client_->onConnected([this] {
        if (onConnected_) onConnected_();
        changeState(LinkState::Up);
    });
    client_->onDisconnected([this](const std::string&) { changeState(LinkState::Down); });
}

ClassroomConnection::~ClassroomConnection() = default;

void ClassroomConnection::onMessage(std::function<void(const std::string&, const platform::Bytes&)> fn) {
    client_->onMessage(std::move(fn));
}

void ClassroomConnection::start() { client_->start(); }

void ClassroomConnection::changeState(LinkState state) {
    if (state == state_) return;
    state_ = state;
    platform::trace("classroom " + classroom_ + ": link " + linkStateName(state));
    if (onLinkState_) onLinkState_(state);
}

}  // namespace classroom
