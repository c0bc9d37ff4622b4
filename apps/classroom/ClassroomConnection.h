#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/classroom/ClassroomChannel.h"
#include "apps/classroom/LinkState.h"

namespace platform {
class MqttClient;
struct MqttMessage;
struct MqttWill;
}  // namespace platform

namespace classroom {

struct ClassroomSettings;

// The broker connection of one device of a classroom: logs in with the settings' account
// as the device's name, over its broker addresses in turn, and hands on what happens, all
// on the event thread. Its own state is Connecting, Up, Down or Refused.
class ClassroomConnection : public ClassroomChannel {
public:
    // will: what the broker publishes for this device if it vanishes. Messages over
    // maxIncomingBytes are dropped on arrival (0: no limit).
    ClassroomConnection(const ClassroomSettings& settings, const std::string& device,
                        std::optional<platform::MqttWill> will, std::size_t maxIncomingBytes);
    ClassroomConnection(const ClassroomConnection&) = delete;
    ClassroomConnection& operator=(const ClassroomConnection&) = delete;
    ~ClassroomConnection() override;

    // Called on every (re)connection, before the state changes to Up: the place to subscribe.
    void onConnected(std::function<void()> fn) { onConnected_ = std::move(fn); }
    void onMessage(std::function<void(const platform::MqttMessage&)> fn);
    void onStateChange(std::function<void()> fn) { onStateChange_ = std::move(fn); }

    void start();
    LinkState state() const { return state_; }
    // Sends what is queued (waiting up to grace for acknowledgements), says goodbye and ends.
    void finish(std::chrono::milliseconds grace);

    bool connected() const override;
    bool subscribe(const std::string& topicFilter) override;
    bool publish(const std::string& topic, const platform::Bytes& payload, bool retain) override;
    void setLessonRunning(bool running) override;

private:
    void changeState(LinkState state);

    std::unique_ptr<platform::MqttClient> client_;
    LinkState state_ = LinkState::Connecting;
    std::function<void()> onConnected_;
    std::function<void()> onStateChange_;
};

}  // namespace classroom
