#include "platform/net/MqttClient.h"

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

void initLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// How long one pass of the network thread waits for the socket; it is woken earlier by
// anything queued to send and by a disconnect.
constexpr int loopTimeoutMs = 200;

// reason: a library error code, or minus a refusal code of the broker's answer.
std::string reasonText(int reason) {
    if (reason < 0) return std::string("refused: ") + mosquitto_connack_string(-reason);
    if (reason == MOSQ_ERR_SUCCESS) return "disconnected";
    if (reason == MOSQ_ERR_KEEPALIVE) return "no answer";
    return std::string("not reached: ") + mosquitto_strerror(reason);
}

}  // namespace

// The network thread: connects, runs the library's loop, and after a failed attempt or a
// lost connection waits (longer each time, up to the maximum) and tries again. The
// library's own reconnecting loop is not used because it gives up for good on TLS and
// name-lookup errors, which a school network has now and then. The thread only posts to
// the event loop, through the relay, which the client detaches before it goes away.
struct MqttClient::Native {
    struct Relay {
        MqttClient* client = nullptr;  // touched on the event thread only
    };

    std::shared_ptr<Relay> relay = std::make_shared<Relay>();
    mosquitto* handle = nullptr;
    MqttClientOptions options;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;           // guarded by mutex
    std::atomic<bool> accepted = false;  // the broker took the last login
    std::atomic<bool> lossReported = false;  // the library told of the last attempt's end
    std::atomic<int> unacknowledged = 0;     // publications the library has not finished

    template <typename Fn>
    void post(Fn fn) {
        EventLoop::get().post([relay = relay, fn = std::move(fn)]() mutable {
            if (relay->client != nullptr) fn(*relay->client);
        });
    }

    bool waitOrStop(std::chrono::milliseconds delay) {
        std::unique_lock lock(mutex);
        return wake.wait_for(lock, delay, [this] { return stopping; });
    }
    bool stopRequested() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void run() {
        const auto minDelay = std::chrono::seconds(std::max(1, options.reconnectMinSeconds));
        const auto maxDelay = std::max(minDelay, std::chrono::seconds(options.reconnectMaxSeconds));
        auto delay = minDelay;
        while (!stopRequested()) {
            accepted = false;
            lossReported = false;
            // Not blocking: a broker whose packets are dropped would hold the thread, and the
            // client's destruction with it, for the system's connect timeout.
            int rc = mosquitto_connect_async(handle, options.address.host.c_str(), options.address.port,
                                             options.keepAliveSeconds);
            const auto began = std::chrono::steady_clock::now();
            const auto answerLimit = std::chrono::seconds(std::max(1, options.keepAliveSeconds));
            while (rc == MOSQ_ERR_SUCCESS && !stopRequested()) {
                rc = mosquitto_loop(handle, loopTimeoutMs, 1);
                if (!accepted && std::chrono::steady_clock::now() - began > answerLimit) rc = MOSQ_ERR_KEEPALIVE;
            }
            if (rc == MOSQ_ERR_SUCCESS && accepted) finishSending();
            // The library reports the end of most attempts itself, but not all of them.
            if (!lossReported && !stopRequested()) post([rc](MqttClient& client) { client.disconnectedOnLoop(rc); });
            if (accepted) delay = minDelay;
            if (waitOrStop(delay)) break;
            delay = std::min(delay * 2, maxDelay);
        }
    }

    // Stopping while connected: what was published last (a closing lesson's messages) is
    // taken by the broker before the disconnect, waiting a moment at most.
    void finishSending() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (unacknowledged > 0 && std::chrono::steady_clock::now() < until)
            if (mosquitto_loop(handle, 50, 1) != MOSQ_ERR_SUCCESS) return;
        mosquitto_disconnect(handle);
        while (mosquitto_loop(handle, 50, 1) == MOSQ_ERR_SUCCESS && std::chrono::steady_clock::now() < until) {}
    }

    static void onConnect(mosquitto*, void* self, int rc) {
        auto& native = *static_cast<Native*>(self);
        if (rc == 0) native.accepted = true;
        native.post([rc](MqttClient& client) {
            if (rc == 0) {
                client.connectedOnLoop();
            } else {
                client.disconnectedOnLoop(-rc);
            }
        });
    }
    static void onDisconnect(mosquitto*, void* self, int rc) {
        static_cast<Native*>(self)->lossReported = true;
        static_cast<Native*>(self)->post([rc](MqttClient& client) { client.disconnectedOnLoop(rc); });
    }
    static void onPublished(mosquitto*, void* self, int) { --static_cast<Native*>(self)->unacknowledged; }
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
    native_->options = options_;
    // With a client id, not a clean session: the broker keeps the subscriptions and queues
    // QoS 1 messages while the connection is briefly lost.
    native_->handle = mosquitto_new(options_.clientId.empty() ? nullptr : options_.clientId.c_str(),
                                    options_.clientId.empty(), native_.get());
    if (native_->handle == nullptr) throw Error("MQTT: cannot create a client");
    mosquitto_threaded_set(native_->handle, true);
    mosquitto_int_option(native_->handle, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_int_option(native_->handle, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(native_->handle, &Native::onConnect);
    mosquitto_disconnect_callback_set(native_->handle, &Native::onDisconnect);
    mosquitto_message_callback_set(native_->handle, &Native::onMessage);
    mosquitto_publish_callback_set(native_->handle, &Native::onPublished);
}

MqttClient::~MqttClient() {
    native_->relay->client = nullptr;
    if (native_->worker.joinable()) {
        {
            std::lock_guard lock(native_->mutex);
            native_->stopping = true;
        }
        // The network thread sees it within one pass of its loop, and disconnects itself
        // once what was published has gone.
        native_->wake.notify_all();
        native_->worker.join();
    }
    mosquitto_destroy(native_->handle);
}

void MqttClient::start() {
    if (native_->worker.joinable()) return;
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
    native_->worker = std::thread([native = native_.get()] { native->run(); });
}

bool MqttClient::subscribe(const std::string& topicFilter, int qos) {
    const int rc = mosquitto_subscribe(native_->handle, nullptr, topicFilter.c_str(), qos);
    if (rc != MOSQ_ERR_SUCCESS) trace("MQTT: subscribe " + topicFilter + " failed: " + mosquitto_strerror(rc));
    return rc == MOSQ_ERR_SUCCESS;
}

bool MqttClient::unsubscribe(const std::string& topicFilter) {
    const int rc = mosquitto_unsubscribe(native_->handle, nullptr, topicFilter.c_str());
    if (rc != MOSQ_ERR_SUCCESS) trace("MQTT: unsubscribe " + topicFilter + " failed: " + mosquitto_strerror(rc));
    return rc == MOSQ_ERR_SUCCESS;
}

bool MqttClient::publish(const std::string& topic, const Bytes& payload, int qos, bool retain) {
    ++native_->unacknowledged;
    const int rc = mosquitto_publish(native_->handle, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.empty() ? nullptr : payload.data(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) --native_->unacknowledged;
    if (rc != MOSQ_ERR_SUCCESS) trace("MQTT: publish " + topic + " failed: " + mosquitto_strerror(rc));
    return rc == MOSQ_ERR_SUCCESS;
}

void MqttClient::connectedOnLoop() {
    connected_ = true;
    reportedDown_ = false;
    trace("MQTT: connected to " + options_.address.toString());
    if (onConnected_) onConnected_();
}

// Retries that keep failing are not logged again until a connection has been made.
void MqttClient::disconnectedOnLoop(int reason) {
    connected_ = false;
    const auto why = reasonText(reason);
    if (!reportedDown_) trace("MQTT: " + options_.address.toString() + " " + why);
    reportedDown_ = true;
    if (onDisconnected_) onDisconnected_(why);
}

}  // namespace platform
