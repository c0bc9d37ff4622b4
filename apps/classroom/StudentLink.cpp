/*
 * Follows the teacher's lesson on the student's side. Each message is routed by its topic: control
 * messages open or close the local copy, live blobs carry the next numbers, and catch-ups fill
 * what is missing. All blobs reach the copy through apply, which moves applied_, the number of the
 * last blob dealt with. Blobs that are too early wait in waiting_, sorted by number, until
 * applied_ comes up to them. The catch-up subscription is dropped once a catch-up leaves nothing
 * waiting, and taken again when a gap appears.
 */
#include "apps/classroom/StudentLink.h"

#include <exception>

#include "apps/classroom/BlobMessage.h"
#include "apps/classroom/ClassroomSettings.h"
#include "apps/classroom/ControlMessage.h"
#include "platform/core/Log.h"
#include "platform/net/MqttClient.h"
#include "plugin_sdk/IPluginSDK.h"

namespace classroom {

namespace {

constexpr int atLeastOnce = 1;

}  // namespace

StudentLink::StudentLink(const ClassroomSettings& settings, StudentHooks hooks)
    : connection_(settings), hooks_(std::move(hooks)) {
    connection_.onConnected([this] { subscribe(); });
    connection_.onMessage([this](const std::string& topic, const platform::Bytes& payload) { received(topic, payload); });
}

StudentLink::~StudentLink() = default;

// Control first: the broker sends a subscription's retained messages as it takes it, so
// the open lesson is known before its catch-up and its live blobs arrive.
void StudentLink::subscribe() {
    auto& client = connection_.client();
    const auto& topics = connection_.topics();
    client.subscribe(topics.control(), atLeastOnce);
    // Without this reset the next call would take the old connection's subscription for a current
    // one and return at once, and no retained catch-up would come.
    followsCatchUp_ = false;
    followCatchUp(true);
    client.subscribe(topics.everyPlugin(), atLeastOnce);
}

// Taking the subscription again makes the broker send the retained catch-up at once.
void StudentLink::followCatchUp(bool follow) {
    if (follow == followsCatchUp_) return;
    auto& client = connection_.client();
    const auto filter = connection_.topics().everyCatchUp();
    // The flag changes only when the client's call returns true, so after a failure the next
    // request tries again.
    if (follow ? client.subscribe(filter, atLeastOnce) : client.unsubscribe(filter)) followsCatchUp_ = follow;
}

void StudentLink::received(const std::string& topic, const platform::Bytes& payload) {
    const auto& topics = connection_.topics();
    if (topic == topics.control()) {
        controlReceived(payload);
    } else if (auto plugin = topics.pluginOf(topic, "plugin"); !plugin.empty()) {
        blobReceived(plugin, payload);
    } else if (auto caught = topics.pluginOf(topic, "catchup"); !caught.empty()) {
        catchUpReceived(caught, payload);
    }
}

void StudentLink::controlReceived(const platform::Bytes& payload) {
    const auto control = ControlMessage::decode(payload);
    if (!control) {
        platform::trace("classroom: control message not understood, ignored");
        return;
    }
    if (!control->open) {
        // A close that names another plug-in leaves the open lesson alone.
        if (control->plugin == pluginName_) closeCurrent();
        return;
    }
    // A reconnect delivers the retained control message again: the same lesson goes on.
    if (control->plugin == pluginName_ && control->session == session_) return;
    // The same plug-in with a new session also gets here: the old copy is closed and a new one
    // starts again from blob 1.
    closeCurrent();
    plugin_ = hooks_.openPlugin ? hooks_.openPlugin(control->plugin) : nullptr;
    if (plugin_ == nullptr) {
        platform::trace("classroom: cannot open plug-in " + control->plugin);
        return;
    }
    pluginName_ = control->plugin;
    session_ = control->session;
    platform::trace("classroom: teacher opened " + pluginName_);
    // A catch-up kept from another session of this plug-in does not match and is thrown away with
    // the rest.
    if (const auto early = earlyCatchUps_.find(pluginName_); early != earlyCatchUps_.end()) {
        if (early->second.session == session_) applyCatchUp(early->second);
    }
    earlyCatchUps_.clear();
}

void StudentLink::closeCurrent() {
    if (plugin_ == nullptr) return;
    platform::trace("classroom: teacher closed " + pluginName_);
    // Copied because pluginName_ is cleared before the hook runs; the hook then already sees a
    // link with no open plug-in.
    const auto name = pluginName_;
    plugin_ = nullptr;
    pluginName_.clear();
    session_ = 0;
    applied_ = 0;
    waiting_.clear();
    if (hooks_.closePlugin) hooks_.closePlugin(name);
}

void StudentLink::blobReceived(const std::string& plugin, const platform::Bytes& payload) {
    const auto message = BlobMessage::decode(payload);
    if (!message || plugin != pluginName_ || message->session != session_ || plugin_ == nullptr) return;
    if (message->sequence <= applied_) return;  // delivered again after a reconnect
    // With applied_ at 4, blob 5 is applied at once and may release 6 and 7 from waiting_, while
    // blob 6 arriving first would have to wait for 5.
    if (message->sequence == applied_ + 1) {
        apply(message->sequence, message->blob);
        applyWaiting();
        return;
    }
    // emplace keeps the entry already there, so a blob delivered twice while waiting is stored
    // once.
    waiting_.emplace(message->sequence, message->blob);
    followCatchUp(true);
    // The gap is given up when blob number maxWaiting + 1 has to wait. With applied_ at 4 and 6
    // the first waiting, blob 5 is skipped: applied_ becomes 5 and 6 is next.
    if (waiting_.size() > maxWaiting) {
        const auto first = waiting_.begin()->first;
        platform::trace("classroom: blobs " + std::to_string(applied_ + 1) + " to " + std::to_string(first - 1) +
                        " of " + pluginName_ + " never came, skipped");
        applied_ = first - 1;
        applyWaiting();
    }
}

void StudentLink::catchUpReceived(const std::string& plugin, const platform::Bytes& payload) {
    if (payload.empty()) return;  // the teacher removed it on close
    auto catchUp = CatchUp::decode(payload);
    if (!catchUp) {
        platform::trace("classroom: catch-up of " + plugin + " not understood, ignored");
        return;
    }
    if (plugin == pluginName_ && catchUp->session == session_ && plugin_ != nullptr) {
        applyCatchUp(*catchUp);
    } else if (ControlMessage::isPluginName(plugin)) {
        // One catch-up is kept per plug-in name, the latest replacing the one before.
        earlyCatchUps_[plugin] = std::move(*catchUp);
    }
}

void StudentLink::applyCatchUp(const CatchUp& catchUp) {
    // Index i holds blob i + 1, so starting at applied_ passes over what the copy already has:
    // with applied_ at 3 and five blobs, numbers 4 and 5 are applied.
    for (std::size_t i = applied_; i < catchUp.blobs.size(); ++i) {
        apply(static_cast<std::uint32_t>(i + 1), catchUp.blobs[i]);
    }
    applyWaiting();
    // Blobs still waiting mean this catch-up ended before the gap was filled, so the subscription
    // stays for the next one.
    if (waiting_.empty()) followCatchUp(false);
}

void StudentLink::applyWaiting() {
    // Numbers at or below applied_ were covered by a catch-up and are taken out without being
    // applied; the loop ends at the first gap.
    while (!waiting_.empty() && waiting_.begin()->first <= applied_ + 1) {
        auto next = waiting_.extract(waiting_.begin());
        if (next.key() == applied_ + 1) apply(next.key(), next.mapped());
    }
}

void StudentLink::apply(std::uint32_t sequence, const platform::Bytes& blob) {
    // Counted before update runs, so a rejected blob is passed over and the next number is still
    // accepted.
    applied_ = sequence;
    try {
        plugin_->update(blob);
    } catch (const std::exception& error) {
        platform::trace("classroom: blob " + std::to_string(sequence) + " of " + pluginName_ +
                        " rejected, dropped: " + error.what());
    }
}

}  // namespace classroom
