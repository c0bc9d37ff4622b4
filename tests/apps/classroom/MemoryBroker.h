#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/classroom/ClassroomChannel.h"
#include "platform/net/MqttClient.h"

namespace classroom::testing {

// A broker in memory, for tests of the links on the manual clock: channels subscribe with
// MQTT filters; what they publish is queued and handed out, in order, by deliver(); retained
// messages are kept per topic and handed to each new subscription, marked retained.
class MemoryBroker {
public:
    class Channel : public ClassroomChannel {
    public:
        Channel(MemoryBroker& broker, std::string name) : name(std::move(name)), broker_(broker) {}

        bool connected() const override { return up; }
        bool subscribe(const std::string& topicFilter) override;
        bool publish(const std::string& topic, const platform::Bytes& payload, bool retain) override;
        void setLessonRunning(bool running) override { lessonRunning = running; }

        // How many of its publications went to topics that end like this.
        std::size_t publishedTo(const std::string& topicEnd) const;

        std::string name;
        bool up = true;
        bool mayWrite = true;  // false: what it publishes is dropped, as a broker's ACL does
        bool lessonRunning = false;
        std::function<void(const platform::MqttMessage&)> receiver;
        std::vector<platform::MqttMessage> published;

    private:
        friend class MemoryBroker;
        MemoryBroker& broker_;
        std::vector<std::string> filters_;
    };

    Channel& channel(const std::string& name);
    // The channel's connection ends: its subscriptions go, its will (if set) is published.
    void drop(Channel& channel);
    void setWill(Channel& channel, const std::string& topic, const platform::Bytes& payload);
    // Hands out everything queued, including what receivers publish meanwhile.
    void deliver();
    // A message published by someone outside the test's links.
    void inject(const std::string& topic, const platform::Bytes& payload, bool retain);

    static bool matches(const std::string& filter, const std::string& topic);
    std::map<std::string, platform::Bytes> retained;

private:
    struct Queued {
        Channel* to;
        platform::MqttMessage message;
    };
    void route(const std::string& topic, const platform::Bytes& payload, bool retain);

    std::vector<std::unique_ptr<Channel>> channels_;
    std::map<Channel*, platform::MqttMessage> wills_;
    std::deque<Queued> queue_;
};

}  // namespace classroom::testing
