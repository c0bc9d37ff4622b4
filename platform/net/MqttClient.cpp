#include "platform/net/MqttClient.h"

#include <mosquitto.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

void initLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// CONNACK codes of MQTT 3.1.1 that turn the account away.
constexpr int badUserNameOrPassword = 4;
constexpr int notAuthorised = 5;

// How long a goodbye may take to leave once the client finishes.
constexpr auto goodbyeLimit = std::chrono::milliseconds(500);
// Dropped oversized messages are logged at most this often.
constexpr auto dropLogInterval = std::chrono::seconds(10);

// reason: a library error code, or minus a refusal code of the broker's answer.
MqttLoss lossOf(int reason) {
    if (reason < 0) {
        return {std::string("refused: ") + mosquitto_connack_string(-reason),
                -reason == badUserNameOrPassword || -reason == notAuthorised};
    }
    if (reason == MOSQ_ERR_SUCCESS) return {"disconnected"};
    if (reason == MOSQ_ERR_KEEPALIVE) return {"no answer"};
    return {std::string("not reached: ") + mosquitto_strerror(reason)};
}

std::int64_t millisecondsSince(SteadyClock::time_point then) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - then).count();
}

}  // namespace

// The network thread: connects to one address after another, runs the library's loop, and
// after a failed attempt or a lost connection waits as its schedule says and tries again.
// The library's loop sleeps in select() on the socket and on the library's own wake-up pipe,
// which every queued packet (a publish from the event thread, the goodbye) writes to; its
// wait ends early when a keep-alive message falls due. The library's own reconnecting loop
// is not used because it gives up for good on TLS and name-lookup errors, which a school
// network has now and then. The thread only posts to the event loop, through the relay,
// which the client detaches before it goes away.
struct MqttClient::Native {
    struct Relay {
        MqttClient* client = nullptr;  // touched on the event thread only
    };

    std::shared_ptr<Relay> relay = std::make_shared<Relay>();
    mosquitto* handle = nullptr;
    MqttClientOptions options;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable wake;        // stop requests and acknowledgements
    bool stopping = false;               // guarded by mutex
    std::atomic<bool> accepted = false;  // the broker took the last login
    std::atomic<bool> refused = false;   // ... or turned the account away
    std::atomic<bool> lossReported = false;  // the library told of the last attempt's end
    std::atomic<bool> online = false;
    std::atomic<long> unacknowledged = 0;  // messages published and not yet sent (QoS 0) or acknowledged
    std::atomic<std::size_t> currentAddress = 0;
    std::atomic<std::int64_t> capMs = 0;
    SteadyClock::time_point acceptedAt;  // network thread only
    long droppedSinceLog = 0;            // network thread only
    SteadyClock::time_point lastDropLog;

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
    void notify() {
        { std::lock_guard lock(mutex); }
        wake.notify_all();
    }

    void run() {
        std::mt19937 random(std::random_device{}());
        std::uniform_real_distribution<double> fraction(0.0, 1.0);
        MqttReconnectSchedule schedule(options.addresses.size(), options.reconnect, [&] { return fraction(random); });
        while (!stopRequested()) {
            const bool wasUp = attempt(schedule.address());
            if (stopRequested()) {
                sayGoodbye();
                break;
            }
            const std::int64_t upMs = wasUp ? millisecondsSince(acceptedAt) : 0;
            schedule.setCapMs(capMs);
            if (waitOrStop(std::chrono::milliseconds(schedule.attemptEnded(upMs, refused)))) break;
        }
    }

    // One connection attempt and, when it is taken, the connection's whole life. True when
    // the broker accepted the login.
    bool attempt(std::size_t index) {
        currentAddress = index;
        const MqttAddress& address = options.addresses[index];
        accepted = false;
        refused = false;
        lossReported = false;
        // Not blocking: a broker whose packets are dropped would hold the thread, and the
        // client's destruction with it, for the system's connect timeout.
        int rc = mosquitto_connect_async(handle, address.host.c_str(), address.port, options.keepAliveSeconds);
        const auto began = SteadyClock::now();
        const std::int64_t answerLimitMs = 1000 * std::max(1, options.keepAliveSeconds);
        while (rc == MOSQ_ERR_SUCCESS && !stopRequested()) {
            std::int64_t waitMs = answerLimitMs;
            if (!accepted) waitMs = std::clamp<std::int64_t>(answerLimitMs - millisecondsSince(began) + 10, 1, waitMs);
            rc = mosquitto_loop(handle, int(waitMs), 1);
            if (!accepted && millisecondsSince(began) > answerLimitMs) rc = MOSQ_ERR_KEEPALIVE;
        }
        online = false;
        notify();
        // The library reports the end of most attempts itself, but not all of them.
        if (!lossReported && !stopRequested()) post([rc](MqttClient& client) { client.disconnectedOnLoop(rc); });
        return accepted;
    }

    // The goodbye queued by finish() leaves before the socket closes.
    void sayGoodbye() {
        const auto until = SteadyClock::now() + goodbyeLimit;
        while (mosquitto_socket(handle) >= 0 && SteadyClock::now() < until) {
            if (mosquitto_loop(handle, 50, 1) != MOSQ_ERR_SUCCESS) break;
        }
    }

    void dropOversized(const mosquitto_message& message) {
        ++droppedSinceLog;
        const auto now = SteadyClock::now();
        if (droppedSinceLog > 1 && now - lastDropLog < dropLogInterval) return;
        lastDropLog = now;
        const std::string line = "MQTT: " + std::to_string(droppedSinceLog) + " message(s) over " +
                                 std::to_string(options.maxIncomingBytes) + " bytes dropped, the last on " +
                                 message.topic + " (" + std::to_string(message.payloadlen) + " bytes)";
        droppedSinceLog = 0;
        post([line](MqttClient&) { trace(line); });
    }

    static void onConnect(mosquitto*, void* self, int rc) {
        auto& native = *static_cast<Native*>(self);
        if (rc == 0) {
            native.accepted = true;
            native.online = true;
            native.acceptedAt = SteadyClock::now();
        } else {
            native.refused = rc == badUserNameOrPassword || rc == notAuthorised;
        }
        native.post([rc](MqttClient& client) {
            if (rc == 0) {
                client.connectedOnLoop();
            } else {
                client.disconnectedOnLoop(-rc);
            }
        });
    }
    static void onDisconnect(mosquitto*, void* self, int rc) {
        auto& native = *static_cast<Native*>(self);
        native.lossReported = true;
        native.online = false;
        native.notify();
        if (native.refused) return;  // the refusal has been reported: that is what ended it
        native.post([rc](MqttClient& client) { client.disconnectedOnLoop(rc); });
    }
    static void onPublish(mosquitto*, void* self, int) {
        auto& native = *static_cast<Native*>(self);
        --native.unacknowledged;
        native.notify();
    }
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message) {
        auto& native = *static_cast<Native*>(self);
        if (native.options.maxIncomingBytes > 0 && std::size_t(message->payloadlen) > native.options.maxIncomingBytes) {
            native.dropOversized(*message);
            return;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(message->payload);
        MqttMessage received{message->topic, Bytes(bytes, bytes + message->payloadlen), message->retain};
        native.post([received = std::move(received)](MqttClient& client) {
            if (client.onMessage_) client.onMessage_(received);
        });
    }
};

MqttClient::MqttClient(MqttClientOptions options) : options_(std::move(options)), native_(std::make_unique<Native>()) {
    initLibraryOnce();
    if (options_.addresses.empty()) throw Error("MQTT: no broker address");
    if (options_.clientId.empty()) options_.cleanSession = true;  // a kept session needs a name
    native_->relay->client = this;
    native_->options = options_;
    native_->handle = mosquitto_new(options_.clientId.empty() ? nullptr : options_.clientId.c_str(),
                                    options_.cleanSession, native_.get());
    if (native_->handle == nullptr) throw Error("MQTT: cannot create a client");
    mosquitto_threaded_set(native_->handle, true);
    mosquitto_int_option(native_->handle, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_int_option(native_->handle, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(native_->handle, &Native::onConnect);
    mosquitto_disconnect_callback_set(native_->handle, &Native::onDisconnect);
    mosquitto_publish_callback_set(native_->handle, &Native::onPublish);
    mosquitto_message_callback_set(native_->handle, &Native::onMessage);
}

MqttClient::~MqttClient() {
    finish(std::chrono::milliseconds(0));
    mosquitto_destroy(native_->handle);
}

void MqttClient::finish(std::chrono::milliseconds grace) {
    native_->relay->client = nullptr;
    connected_ = false;
    if (!native_->worker.joinable()) return;
    {
        std::unique_lock lock(native_->mutex);
        native_->wake.wait_for(lock, grace, [this] { return native_->unacknowledged <= 0 || !native_->online; });
        native_->stopping = true;
    }
    native_->wake.notify_all();
    mosquitto_disconnect(native_->handle);
    native_->worker.join();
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
    if (options_.will) {
        const auto& will = *options_.will;
        const int rc = mosquitto_will_set(handle, will.topic.c_str(), int(will.payload.size()),
                                          will.payload.empty() ? nullptr : will.payload.data(), 1, will.retain);
        if (rc != MOSQ_ERR_SUCCESS) throw Error(std::string("MQTT: last will: ") + mosquitto_strerror(rc));
    }
    // Every address shares the TLS setting of the first: one broker behind several names.
    if (options_.addresses.front().tls) {
        const char* caFile = options_.caFile.empty() ? nullptr : options_.caFile.c_str();
        if (caFile == nullptr) mosquitto_int_option(handle, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        const int rc = mosquitto_tls_set(handle, caFile, caFile == nullptr ? "/etc/ssl/certs" : nullptr,
                                         nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) throw Error(std::string("MQTT: TLS: ") + mosquitto_strerror(rc));
    }
    native_->worker = std::thread([native = native_.get()] { native->run(); });
    pthread_setname_np(native_->worker.native_handle(), "mqtt");
}

const MqttAddress& MqttClient::address() const { return options_.addresses[native_->currentAddress]; }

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
    // Counted first: the network thread may report it sent before the call returns.
    ++native_->unacknowledged;
    const int rc = mosquitto_publish(native_->handle, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                     payload.empty() ? nullptr : payload.data(), qos, retain);
    if (rc == MOSQ_ERR_SUCCESS) return true;
    --native_->unacknowledged;
    trace("MQTT: publish " + topic + " failed: " + mosquitto_strerror(rc));
    return false;
}

void MqttClient::setReconnectCap(std::chrono::milliseconds cap) { native_->capMs = cap.count(); }

void MqttClient::connectedOnLoop() {
    connected_ = true;
    reportedDown_ = false;
    trace("MQTT: connected to " + address().toString());
    if (onConnected_) onConnected_();
}

// Retries that keep failing are not logged again until a connection has been made.
void MqttClient::disconnectedOnLoop(int reason) {
    connected_ = false;
    const MqttLoss loss = lossOf(reason);
    if (!reportedDown_) trace("MQTT: " + address().toString() + " " + loss.reason);
    reportedDown_ = true;
    if (onDisconnected_) onDisconnected_(loss);
}

}  // namespace platform
