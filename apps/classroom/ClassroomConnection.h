#pragma once

#include <functional>
#include <memory>
#include <string>

#include "apps/classroom/ClassroomTopics.h"
#include "apps/classroom/LinkState.h"
#include "platform/core/Value.h"

namespace platform {
class MqttClient;
}

namespace classroom {

struct ClassroomSettings;

// The broker connection of one side of a classroom: logs in with the settings' account,
// tracks the link state for the screen and hands messages on, all on the event thread.
class ClassroomConnection {
public:

    explicit ClassroomConnection(const ClassroomSettings& settings);
    ClassroomConnection(const ClassroomConnection&) = delete;
    ClassroomConnection& operator=(const ClassroomConnection&) = delete;
    ~ClassroomConnection();

    // Called on every (re)connection, before the state changes to Up: the place to subscribe.
    void onConnected(std::function<void()> fn) { onConnected_ = std::move(fn); }
    void onMessage(std::function<void(const std::string& topic, const platform::Bytes& payload)> fn);
    void onLinkState(std::function<void(LinkState)> fn) { onLinkState_ = std::move(fn); }

    void start();
    LinkState state() const { return state_; }
    const ClassroomTopics& topics() const { return topics_; }
    platform::MqttClient& client() const { return *client_; }

private:
    void changeState(LinkState state);

    ClassroomTopics topics_;
    std::string classroom_;
    std::unique_ptr<platform::MqttClient> client_;
    LinkState state_ = LinkState::Connecting;
    std::function<void()> onConnected_;
    std::function<void(LinkState)> onLinkState_;
};

}  // namespace classroom
