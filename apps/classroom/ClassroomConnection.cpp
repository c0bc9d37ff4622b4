#include "apps/classroom/ClassroomConnection.h"

#include "apps/classroom/ClassroomSettings.h"
#include "platform/net/MqttClient.h"

namespace classroom {

namespace {

constexpr int atLeastOnce = 1;
// Subscriptions are taken at QoS 0: with clean sessions a gap is asked for anyway, and
// RabbitMQ keeps a QoS 1 subscription's queue as a durable queue on the node the device
// was on, refusing the device on every other node until that node is back.
constexpr int atMostOnce = 0;
// While a lesson runs, no device should stay away longer than this after its broker (or
// its node) comes back.
constexpr auto lessonReconnectCap = std::chrono::seconds(4);

}  // namespace

ClassroomConnection::ClassroomConnection(const ClassroomSettings& settings, const std::string& device,
                                         std::optional<platform::MqttWill> will, std::size_t maxIncomingBytes) {
    auto options = settings.clientOptions(device);
    options.will = std::move(will);
    options.maxIncomingBytes = maxIncomingBytes;
    client_ = std::make_unique<platform::MqttClient>(std::move(options));
    client_->onConnected([this] {
        if (onConnected_) onConnected_();
        changeState(LinkState::Up);
    });
    client_->onDisconnected([this](const platform::MqttLoss& loss) {
        changeState(loss.loginRefused ? LinkState::Refused : LinkState::Down);
    });
}

ClassroomConnection::~ClassroomConnection() = default;

void ClassroomConnection::onMessage(std::function<void(const platform::MqttMessage&)> fn) {
    client_->onMessage(std::move(fn));
}

void ClassroomConnection::start() { client_->start(); }

void ClassroomConnection::finish(std::chrono::milliseconds grace) { client_->finish(grace); }

bool ClassroomConnection::connected() const { return client_->connected(); }

bool ClassroomConnection::subscribe(const std::string& topicFilter) { return client_->subscribe(topicFilter, atMostOnce); }

bool ClassroomConnection::publish(const std::string& topic, const platform::Bytes& payload, bool retain) {
    return client_->publish(topic, payload, atLeastOnce, retain);
}

void ClassroomConnection::setLessonRunning(bool running) {
    client_->setReconnectCap(running ? std::chrono::milliseconds(lessonReconnectCap) : std::chrono::milliseconds(0));
}

void ClassroomConnection::changeState(LinkState state) {
    if (state == state_) return;
    state_ = state;
    if (onStateChange_) onStateChange_();
}

}  // namespace classroom
