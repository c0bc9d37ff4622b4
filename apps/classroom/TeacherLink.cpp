/*
 * Runs the teacher's side of a lesson. A timer drives collect, which takes the plug-in's blob into
 * lesson_; flushOutbox publishes from there, and published_ marks how far it has come. lesson_ is
 * thus both the queue for a link that is down and the content of the catch-up. Catch-ups go out
 * through publishCatchUp, which acts only when something changed since the last one, and
 * scheduleCatchUp spaces those that follow new blobs.
 */
#include "apps/classroom/TeacherLink.h"

#include <random>

#include "apps/classroom/BlobMessage.h"
#include "apps/classroom/CatchUp.h"
#include "apps/classroom/ClassroomSettings.h"
#include "apps/classroom/ControlMessage.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/net/MqttClient.h"
#include "plugin_sdk/IPluginSDK.h"

namespace classroom {

namespace {

constexpr int atLeastOnce = 1;

// Draws again on 0, because ControlMessage::decode refuses an open with session 0.
std::uint32_t newSession() {
    std::random_device random;
    std::uint32_t session = 0;
    while (session == 0) session = random();
    return session;
}

}  // namespace

TeacherLink::TeacherLink(const ClassroomSettings& settings) : connection_(settings) {
    connection_.onConnected([this] { connected(); });
    collectTimer_.onTick([this] { collect(); });
}

// The pending timeout captures this, so it must not outlive the link.
TeacherLink::~TeacherLink() { platform::EventLoop::get().cancel(catchUpTimeout_); }

void TeacherLink::open(const std::string& pluginName, plugin_sdk::IPluginSDK& plugin) {
    if (!ControlMessage::isPluginName(pluginName)) throw platform::Error("not a plug-in name: " + pluginName);
    if (plugin_ != nullptr) close();
    plugin_ = &plugin;
    pluginName_ = pluginName;
    session_ = newSession();
    lesson_.clear();
    published_ = 0;
    // Even the empty lesson counts as unpublished: its catch-up with no blobs replaces one still
    // retained for this plug-in from an earlier lesson.
    catchUpStale_ = true;
    // Without a connection nothing is sent here; connected() announces the lesson once the link is
    // up.
    if (connection_.client().connected()) {
        publishControl();
        publishCatchUp();
    }
    collectTimer_.start();
}

void TeacherLink::close() {
    if (plugin_ == nullptr) return;
    // Takes the plug-in's last blob while plugin_ is still set. This may start the catch-up
    // timeout, so the cancel has to come afterwards.
    collect();
    collectTimer_.reset();
    platform::EventLoop::get().cancel(catchUpTimeout_);
    catchUpTimeout_ = 0;
    auto& client = connection_.client();
    if (client.connected()) {
        // The remaining blobs go before the close message, since a student ignores blobs of a
        // lesson it has closed.
        flushOutbox();
        client.publish(connection_.topics().control(), ControlMessage{false, pluginName_, 0}.encode(), atLeastOnce,
                       true);
        // An empty retained message removes the catch-up.
        client.publish(connection_.topics().catchUp(pluginName_), {}, atLeastOnce, true);
    }
    plugin_ = nullptr;
    lesson_.clear();
    published_ = 0;
}

void TeacherLink::collect() {
    if (plugin_ == nullptr) return;
    auto blob = plugin_->getData();
    // An empty result takes no sequence number, so a quiet tick leaves no gap for students.
    if (!blob || blob->empty()) return;
    lesson_.push_back(std::move(*blob));
    catchUpStale_ = true;
    if (connection_.client().connected()) flushOutbox();
    scheduleCatchUp();
}

// On every (re)connection: a restarted broker has lost the retained messages and what was
// in flight, so the state of the lesson is published again before the blobs that waited.
void TeacherLink::connected() {
    if (plugin_ == nullptr) return;
    publishControl();
    flushOutbox();
    publishCatchUp();
}

void TeacherLink::publishControl() {
    connection_.client().publish(connection_.topics().control(), ControlMessage{true, pluginName_, session_}.encode(),
                                 atLeastOnce, true);
}

void TeacherLink::flushOutbox() {
    auto& client = connection_.client();
    const auto topic = connection_.topics().plugin(pluginName_);
    while (published_ < lesson_.size()) {
        // published_ is the index of the next blob and numbers start at 1, so lesson_[0] travels
        // as number 1.
        const BlobMessage message{session_, static_cast<std::uint32_t>(published_ + 1), lesson_[published_]};
        // Stops at the first blob the client does not take and leaves published_ on it, so the
        // next flush resumes there and the order holds.
        if (!client.publish(topic, message.encode(), atLeastOnce, false)) return;
        ++published_;
    }
}

void TeacherLink::scheduleCatchUp() {
    // One running timeout serves all blobs collected meanwhile, as the catch-up is built from
    // lesson_ when it fires.
    if (catchUpTimeout_ != 0) return;
    auto& loop = platform::EventLoop::get();
    const auto now = loop.now();
    if (!lastCatchUpAt_ || now - *lastCatchUpAt_ >= catchUpIntervalMs) {
        publishCatchUp();
        return;
    }
    // Waits for the rest of the interval: with the last catch-up at 5000 and now at 5300, that is
    // 700 ms.
    catchUpTimeout_ = loop.setTimeout(*lastCatchUpAt_ + catchUpIntervalMs - now, [this] {
        catchUpTimeout_ = 0;
        publishCatchUp();
    });
}

void TeacherLink::publishCatchUp() {
    if (!catchUpStale_ || plugin_ == nullptr || !connection_.client().connected()) return;
    const CatchUp catchUp{session_, lesson_};
    if (!connection_.client().publish(connection_.topics().catchUp(pluginName_), catchUp.encode(), atLeastOnce,
                                      true)) {
        return;
    }
    // Reached only after a successful publish; until then the catch-up stays stale and a later
    // call tries again.
    catchUpStale_ = false;
    lastCatchUpAt_ = platform::EventLoop::get().now();
}

}  // namespace classroom
