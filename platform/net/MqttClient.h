#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/net/MqttAddress.h"
#include "platform/net/MqttReconnectSchedule.h"

namespace platform {

// A message as it reached the client.
struct MqttMessage {
    std::string topic;
    Bytes payload;
    // A stored message the broker handed over when the subscription was taken, not one
    // published since: it may be old.
    bool retained = false;
};

// What the broker publishes (QoS 1) for a client whose connection ends without a goodbye.
struct MqttWill {
    std::string topic;
    Bytes payload;
    bool retain = true;
};

// Why a connection ended or an attempt failed.
struct MqttLoss {
    std::string reason;         // in words, for the log
    bool loginRefused = false;  // the broker turned the account away (wrong name or password, not allowed)
};

// How an MqttClient reaches and logs in to its broker.
struct MqttClientOptions {
    std::vector<MqttAddress> addresses;  // tried in turn; at least one
    std::string clientId;                // empty: the library makes one up (clean sessions only)
    // A clean session starts afresh at every connection: the broker keeps no queue for the
    // client while it is away, and subscriptions are taken again in onConnected.
    bool cleanSession = true;
    std::string username;  // empty: anonymous
    std::string password;  // never logged
    std::string caFile;    // TLS: the authorities to trust; empty: the system's
    std::optional<MqttWill> will;
    int keepAliveSeconds = 10;
    MqttReconnectTiming reconnect;
    // Larger messages are dropped on arrival, with a log line; 0: no limit.
    std::size_t maxIncomingBytes = 0;
};

// An MQTT 3.1.1 client over libmosquitto. The network runs on a thread of its own that
// sleeps on the socket and the library's wake-up pipe (a publish wakes it), so an idle
// client costs no wake-ups beyond the keep-alive. Every callback is posted to the event
// loop, so users only ever see the event thread. Once started, a lost connection is
// retried over the addresses with jittered backoff until the client finishes.
class MqttClient {
public:
    explicit MqttClient(MqttClientOptions options);
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;
    ~MqttClient();  // finish() without grace; no callback runs afterwards

    void onConnected(std::function<void()> fn) { onConnected_ = std::move(fn); }
    void onDisconnected(std::function<void(const MqttLoss&)> fn) { onDisconnected_ = std::move(fn); }
    void onMessage(std::function<void(const MqttMessage&)> fn) { onMessage_ = std::move(fn); }

    // Starts connecting on a network thread of its own; raises platform::Error on bad
    // options. A failed attempt is reported through onDisconnected as well.
    void start();
    bool connected() const { return connected_; }
    // The address of the current connection (or of the attempt under way).
    const MqttAddress& address() const;

    // False (logged) when the library refuses at once, for example when not connected.
    bool subscribe(const std::string& topicFilter, int qos);
    bool unsubscribe(const std::string& topicFilter);
    // QoS 1 messages sent while connected are resent by the library until acknowledged.
    bool publish(const std::string& topic, const Bytes& payload, int qos, bool retain);

    // A lower maximum wait between attempts, for example while a lesson runs (0 lifts it).
    // Safe to call at any time.
    void setReconnectCap(std::chrono::milliseconds cap);
    // Ends the client for good: waits up to `grace` (on the calling thread) for the QoS 1
    // messages published so far to be acknowledged, says goodbye to the broker (so that it
    // does not publish the will) and stops the network thread. No callback runs afterwards.
    void finish(std::chrono::milliseconds grace);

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
    std::function<void(const MqttLoss&)> onDisconnected_;
    std::function<void(const MqttMessage&)> onMessage_;
};

}  // namespace platform
