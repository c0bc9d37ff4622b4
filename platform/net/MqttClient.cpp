#include "platform/net/MqttClient.h"

#include <mosquitto.h>

#include <algorithm>
#include <mutex>

#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

void initLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

// What the network thread sees: it only posts to the loop through the relay, which the
// client detaches (on the event thread) before it goes away.
struct MqttClient::Native {
    struct Relay {
        MqttClient* client = nullptr;  // touched on the event thread only
    };

    std::shared_ptr<Relay> relay = std::make_shared<Relay>();
    mosquitto* handle = nullptr;
    bool started = false;

    template <typename Fn>
    void post(Fn fn) {
        EventLoop::get().post([relay = relay, fn = std::move(fn)]() mutable {
            if (relay->client != nullptr) fn(*relay->client);
        });
    }

    static void onConnect(mosquitto*, void* self, int rc) {
        static_cast<Native*>(self)->post([rc](MqttClient& client) {
            if (rc == 0) {
                client.connectedOnLoop();
            } else {
                client.disconnectedOnLoop(-rc);
            }
        });
    }
    static void onDisconnect(mosquitto*, void* self, int rc) {
        static_cast<Native*>(self)->post([rc](MqttClient& client) { client.disconnectedOnLoop(rc); });
    }
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message) {
        const auto* bytes = static_cast<const std::uint8_t*>(message->payload);
        Bytes payload(bytes, bytes + message->payloadlen);
        static_cast<Native*>(self)->post(
            [topic = std::string(message->topic), payload = std::move(payload)](MqttClient& client) {
                if (client.onMessage_) client.onMessage_(topic, payload);
            });
    }
};

MqttClient::MqttClient(MqttClientOptions options) : options_(std::move(options)), native_(std::make_unique<Native>()) {
    initLibraryOnce();
    native_->relay->client = this;
    // Not a clean session: the broker keeps the subscriptions and queues QoS 1 messages
    // while the connection is briefly lost.
    native_->handle = mosquitto_new(options_.clientId.empty() ? nullptr : options_.clientId.c_str(),
                                    options_.clientId.empty(), native_.get());
    if (native_->handle == nullptr) throw Error("MQTT: cannot create a client");
    mosquitto_int_option(native_->handle, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_int_option(native_->handle, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(native_->handle, &Native::onConnect);
    mosquitto_disconnect_callback_set(native_->handle, &Native::onDisconnect);
    mosquitto_message_callback_set(native_->handle, &Native::onMessage);
}

MqttClient::~MqttClient() {
    native_->relay->client = nullptr;
    if (native_->started) {
        mosquitto_disconnect(native_->handle);
        mosquitto_loop_stop(native_->handle, false);
    }
    mosquitto_destroy(native_->handle);
}

void MqttClient::start() {
    if (native_->started) return;
    auto* handle = native_->handle;
    if (!options_.username.empty()) {
        const char* password = options_.password.empty() ? nullptr : options_.password.c_str();
        if (mosquitto_username_pw_set(handle, options_.username.c_str(), password) != MOSQ_ERR_SUCCESS) {
            throw Error("MQTT: the user name is not accepted");
        }
    }
    if (options_.address.tls) {
        const char* caFile = options_.caFile.empty() ? nullptr : options_.caFile.c_str();
        if (caFile == nullptr) mosquitto_int_option(handle, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        const int rc = mosquitto_tls_set(handle, caFile, caFile == nullptr ? "/etc/ssl/certs" : nullptr,
                                         nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) throw Error(std::string("MQTT: TLS: ") + mosquitto_strerror(rc));
    }
    const auto minDelay = static_cast<unsigned>(std::max(1, options_.reconnectMinSeconds));
    const auto maxDelay = static_cast<unsigned>(std::max(options_.reconnectMinSeconds, options_.reconnectMaxSeconds));
    mosquitto_reconnect_delay_set(handle, minDelay, maxDelay, true);
    // A broker that is down now is retried by the network thread, so only bad arguments fail here.
    const int rc = mosquitto_connect_async(handle, options_.address.host.c_str(), options_.address.port,
                                           options_.keepAliveSeconds);
    if (rc == MOSQ_ERR_INVAL) throw Error("MQTT: bad broker address " + options_.address.toString());
    if (rc != MOSQ_ERR_SUCCESS) {
        trace("MQTT: " + options_.address.toString() + " not reached yet: " + mosquitto_strerror(rc));
    }
    if (const int loop = mosquitto_loop_start(handle); loop != MOSQ_ERR_SUCCESS) {
        throw Error(std::string("MQTT: cannot start the network thread: ") + mosquitto_strerror(loop));
    }
    native_->started = true;
}

bool MqttClient::subscribe(const std::string& topicFilter, int qos) {
    const int rc = mosquitto_subscribe(native_->handle, nullptr, topicFilter.c_str(), qos);
    if (rc != MOSQ_ERR_SUCCESS) trace("MQTT: subscribe " + topicFilter + " failed: " + mosquitto_strerror(rc));
    return rc == MOSQ_ERR_SUCCESS;
}

bool MqttClient::publish(const std::string& topic, const Bytes& payload, int qos, bool retain) {
    const int rc = mosquitto_publish(native_->handle, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.empty() ? nullptr : payload.data(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) trace("MQTT: publish " + topic + " failed: " + mosquitto_strerror(rc));
    return rc == MOSQ_ERR_SUCCESS;
}

void MqttClient::connectedOnLoop() {
    connected_ = true;
    trace("MQTT: connected to " + options_.address.toString());
    if (onConnected_) onConnected_();
}

// reason: a library error code, or minus a refusal code of the broker's answer.
void MqttClient::disconnectedOnLoop(int reason) {
    const bool was = connected_;
    connected_ = false;
    std::string why = reason < 0 ? std::string("refused: ") + mosquitto_connack_string(-reason)
                      : reason == 0 ? std::string("disconnected")
                                    : std::string("connection lost: ") + mosquitto_strerror(reason);
    if (was || reason < 0) trace("MQTT: " + options_.address.toString() + " " + why);
    if (onDisconnected_) onDisconnected_(why);
}

}  // namespace platform
