#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/net/MqttAddress.h"

namespace platform {

// How an MqttClient reaches and logs in to its broker.
struct MqttClientOptions {
    MqttAddress address;
    std::string clientId;  // unique per connection; kept across reconnects so the broker keeps the session
    std::string username;  // empty: anonymous
    std::string password;  // never logged
    std::string caFile;    // TLS: the authorities to trust; empty: the system's
    int keepAliveSeconds = 10;
    // Reconnection waits from min, doubling up to max, after every failed attempt.
    int reconnectMinSeconds = 1;
    int reconnectMaxSeconds = 30;
};

// An MQTT 3.1.1 client over libmosquitto. The network runs on the library's own thread;
// every callback is posted to the event loop, so users only ever see the event thread.
// Once started, a lost connection is retried with backoff until the client goes away. A
// restarted broker may have forgotten the session, so users resubscribe in onConnected.
class MqttClient {
public:
    explicit MqttClient(MqttClientOptions options);
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;
    ~MqttClient();  // disconnects and joins the network thread; no callback runs afterwards

    void onConnected(std::function<void()> fn) { onConnected_ = std::move(fn); }
    // Argument: why, in words, for the log (refused login, not reached, ...).
    void onDisconnected(std::function<void(const std::string& reason)> fn) { onDisconnected_ = std::move(fn); }
    void onMessage(std::function<void(const std::string& topic, const Bytes& payload)> fn) {
        onMessage_ = std::move(fn);
    }

    // Starts connecting on a network thread of its own; raises platform::Error on bad
    // options. A failed attempt is reported through onDisconnected as well.
    void start();
    bool connected() const { return connected_; }

    // False (logged) when the library refuses at once, for example when not connected.
    bool subscribe(const std::string& topicFilter, int qos);
    bool unsubscribe(const std::string& topicFilter);
    // QoS 1 messages sent while connected are resent by the library until acknowledged.
    bool publish(const std::string& topic, const Bytes& payload, int qos, bool retain);

    const MqttClientOptions& options() const { return options_; }

private:
    struct Native;
    void connectedOnLoop();
    void disconnectedOnLoop(int reason);

    MqttClientOptions options_;
    std::unique_ptr<Native> native_;
    bool connected_ = false;
    bool reportedDown_ = false;
    std::function<void()> onConnected_;
    std::function<void(const std::string&)> onDisconnected_;
    std::function<void(const std::string&, const Bytes&)> onMessage_;
};

}  // namespace platform
