#include "apps/classroom/TeacherLink.h"

#include <algorithm>

#include "apps/classroom/BlobMessage.h"
#include "apps/classroom/CatchUp.h"
#include "apps/classroom/ClassroomConnection.h"
#include "apps/classroom/ClassroomSettings.h"
#include "apps/classroom/ControlMessage.h"
#include "apps/classroom/DeviceIdentity.h"
#include "apps/classroom/NoticeMessage.h"
#include "apps/classroom/PresenceMessage.h"
#include "apps/classroom/SyncAnswer.h"
#include "apps/classroom/SyncRequest.h"
#include "apps/classroom/TeacherClaim.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/net/MqttClient.h"
#include "plugin_sdk/IPluginSDK.h"
#include "plugin_sdk/IPluginSnapshot.h"

namespace classroom {

namespace {

// What a teacher takes: requests, and control and presence messages, all small.
constexpr std::size_t largestIncoming = 4096;
// A teacher objects to a newcomer at most this often.
constexpr std::int64_t objectionSpacingMs = 1000;
constexpr std::size_t rememberedDevices = 1000;

platform::EventLoop& loop() { return platform::EventLoop::get(); }

platform::MqttWill goneWill(const std::string& classroom, const std::string& device) {
    return {ClassroomTopics(classroom).presence(), PresenceMessage{false, device, 0}.encode(), true};
}

}  // namespace

TeacherLink::TeacherLink(const ClassroomSettings& settings)
    : TeacherLink(settings, settings.device.empty() ? DeviceIdentity::made() : settings.device) {}

TeacherLink::TeacherLink(const ClassroomSettings& settings, std::string device)
    : owned_(std::make_unique<ClassroomConnection>(settings, device, goneWill(settings.classroom, device),
                                                   largestIncoming)),
      channel_(owned_.get()),
      topics_(settings.classroom),
      classroom_(settings.classroom),
      device_(std::move(device)),
      status_(settings.classroom) {
    owned_->onConnected([this] { connected(); });
    owned_->onMessage([this](const platform::MqttMessage& message) { take(message); });
    owned_->onStateChange([this] {
        if (owned_->state() != LinkState::Up) disconnected();
        refreshState();
    });
    collectTimer_.onTick([this] { collect(); });
    controlTimer_.onTick([this] { controlTick(); });
}

TeacherLink::TeacherLink(ClassroomChannel& channel, const std::string& classroom, std::string device)
    : channel_(&channel), topics_(classroom), classroom_(classroom), device_(std::move(device)), status_(classroom) {
    collectTimer_.onTick([this] { collect(); });
    controlTimer_.onTick([this] { controlTick(); });
}

TeacherLink::~TeacherLink() {
    // The plug-in may be gone already: the lesson closes without a last collect.
    if (plugin_ != nullptr) {
        plugin_ = nullptr;
        publishControl();
    }
    leave(owned_ ? leaveGrace : std::chrono::milliseconds(0));
    loop().cancel(claimTimeout_);
}

void TeacherLink::start() {
    if (owned_) owned_->start();
}

// ---- holding the classroom

void TeacherLink::connected() {
    for (const auto& filter : {topics_.presence(), topics_.control(), topics_.everySync()}) channel_->subscribe(filter);
    unechoedSince_.reset();
    unheard_ = false;
    controlTimer_.start();
    const bool shortDrop = droppedAt_ && loop().now() - *droppedAt_ < shortDropMs;
    droppedAt_.reset();
    if (shortDrop) {
        // Back soon enough that no other teacher can have taken over meanwhile.
        claim_ = Claim::Holding;
        publishPresence(true);
        publishControl();
        flushOutbox();
    } else {
        startClaim();
    }
    refreshState();
}

void TeacherLink::disconnected() {
    if (claim_ == Claim::Away) return;
    if (claim_ == Claim::Holding) droppedAt_ = loop().now();
    claim_ = Claim::Away;
    loop().cancel(claimTimeout_);
    claimTimeout_ = 0;
    controlTimer_.stop();
}

// Present, and listening for a teacher that holds the classroom already, before it publishes.
void TeacherLink::startClaim() {
    claim_ = Claim::Claiming;
    holder_.clear();
    publishPresence(true);
    loop().cancel(claimTimeout_);
    claimTimeout_ = loop().setTimeout(claimWindowMs, [this] {
        claimTimeout_ = 0;
        if (claim_ == Claim::Claiming) hold();
    });
}

void TeacherLink::hold() {
    claim_ = Claim::Holding;
    heldSince_ = loop().now();
    publishPresence(true);
    publishControl();
    flushOutbox();
    refreshState();
}

void TeacherLink::yieldTo(const std::string& holder) {
    holderHeardAt_ = loop().now();
    if (claim_ == Claim::Yielded && holder_ == holder) return;
    claim_ = Claim::Yielded;
    holder_ = holder;
    loop().cancel(claimTimeout_);
    claimTimeout_ = 0;
    platform::trace("classroom " + classroom_ + ": another teacher's device (" + holder +
                    ") holds the classroom; this device does not publish");
    refreshState();
}

// At least 1 while holding: 0 says it does not hold the classroom.
std::int64_t TeacherLink::upMs() const {
    return claim_ == Claim::Holding ? std::max<std::int64_t>(1, loop().now() - heldSince_) : 0;
}

// What another teacher's device (or this one's own message, come back) says.
void TeacherLink::heardTeacher(const std::string& teacher, std::int64_t theirUpMs, bool present, bool retained) {
    if (retained || teacher.empty()) return;  // stored copies may be old; only live words count
    if (teacher == device_) {
        unechoedSince_.reset();
        if (unheard_) {
            unheard_ = false;
            refreshState();
        }
        return;
    }
    if (claim_ == Claim::Yielded) {
        if (teacher != holder_) return;
        holderHeardAt_ = loop().now();
        if (!present) {
            platform::trace("classroom " + classroom_ + ": the teacher's device that held the classroom has left");
            startClaim();
            refreshState();
        }
        return;
    }
    if (claim_ == Claim::Away) return;
    const bool objectionDue = loop().now() - objectedAt_ >= objectionSpacingMs;
    if (!present) {
        // Another device's goodbye overwrote the stored presence: put ours back.
        if (objectionDue) {
            objectedAt_ = loop().now();
            publishPresence(true);
        }
        return;
    }
    if (TeacherClaim::otherHolds(upMs(), device_, theirUpMs, teacher)) {
        yieldTo(teacher);
        return;
    }
    // This device holds it, or will: say so at once, so that the other yields before it publishes.
    if (objectionDue) {
        objectedAt_ = loop().now();
        publishPresence(true);
        publishControl();
    }
}

void TeacherLink::controlTick() {
    if (claim_ == Claim::Yielded && loop().now() - holderHeardAt_ > holderSilenceMs) {
        platform::trace("classroom " + classroom_ + ": the teacher's device that held the classroom is silent; "
                        "this device takes it");
        startClaim();
        refreshState();
        return;
    }
    if (claim_ != Claim::Holding) return;
    publishControl();
    if (!unheard_ && unechoedSince_ && loop().now() - *unechoedSince_ >= echoLimitMs) {
        unheard_ = true;
        platform::trace("classroom " + classroom_ + ": nothing this device publishes comes back: its account may "
                        "not write vemo/" + classroom_ + "/#");
        refreshState();
    }
}

void TeacherLink::take(const platform::MqttMessage& message) {
    if (message.topic == topics_.presence()) {
        if (const auto presence = PresenceMessage::decode(message.payload)) {
            heardTeacher(presence->teacher, presence->upMs, presence->present, message.retained);
        } else {
            drops_.dropped("presence message", "not understood");
        }
    } else if (message.topic == topics_.control()) {
        if (const auto control = ControlMessage::decode(message.payload)) {
            heardTeacher(control->teacher, control->upMs, true, message.retained);
        } else {
            drops_.dropped("control message", "not understood");
        }
    } else if (const auto device = topics_.nameIn(message.topic, "sync"); !device.empty()) {
        answer(device, message);
    }
}

// ---- the lesson

void TeacherLink::open(const std::string& pluginName, plugin_sdk::IPluginSDK& plugin) {
    if (!ControlMessage::isPluginName(pluginName)) throw platform::Error("not a plug-in name: " + pluginName);
    if (plugin_ != nullptr) close();
    plugin_ = &plugin;
    pluginName_ = pluginName;
    std::uint32_t session = 0;
    while (session == 0) session = random_();
    log_.begin(session);
    published_ = 0;
    channel_->setLessonRunning(true);
    publishControl();
    collectTimer_.start();
}

std::uint32_t TeacherLink::close() {
    if (plugin_ == nullptr) return 0;
    collect();
    collectTimer_.reset();
    plugin_ = nullptr;
    publishControl();
    channel_->setLessonRunning(false);
    return log_.lastSequence();
}

void TeacherLink::collect() {
    if (plugin_ == nullptr) return;
    auto blob = plugin_->getData();
    if (!blob || !holdsRecords(*blob)) return;
    const auto letGo = log_.letGo();
    log_.append(std::move(*blob));
    if (letGo == 0 && log_.letGo() > 0 && plugin_sdk::snapshotOf(*plugin_) == nullptr) {
        platform::trace("classroom: " + pluginName_ + " gives no snapshot: students that join from now on miss the "
                        "start of its lesson");
    }
    flushOutbox();
}

// By the plug-in's own count where it gives one: a blob can hold no record and still have
// bytes (a count of 0).
bool TeacherLink::holdsRecords(const platform::Bytes& blob) {
    if (blob.empty()) return false;
    const auto* state = plugin_sdk::snapshotOf(*plugin_);
    if (state == nullptr) return true;
    try {
        return state->recordCount(blob) > 0;
    } catch (const platform::Error& error) {
        drops_.dropped("blob", pluginName_ + " gave a malformed blob: " + error.what());
        return false;
    }
}

bool TeacherLink::sendNotice(const std::string& text) {
    if (!canPublish()) return false;
    return channel_->publish(topics_.notice(), NoticeMessage{text, device_}.encode(), false);
}

void TeacherLink::leave(std::chrono::milliseconds grace) {
    if (left_) return;
    left_ = true;
    close();
    publishPresence(false);
    collectTimer_.reset();
    controlTimer_.reset();
    loop().cancel(claimTimeout_);
    claimTimeout_ = 0;
    if (owned_) owned_->finish(grace);
    claim_ = Claim::Away;
}

// ---- answering a student

void TeacherLink::answer(const std::string& device, const platform::MqttMessage& message) {
    if (claim_ != Claim::Holding || message.retained) return;
    if (!DeviceIdentity::isDeviceName(device)) {
        drops_.dropped("request for the state", "from a topic that names no device");
        return;
    }
    const auto request = SyncRequest::decode(message.payload);
    if (!request) {
        drops_.dropped("request for the state", "not understood");
        return;
    }
    const std::int64_t now = loop().now();
    if (const auto last = answeredAt_.find(device); last != answeredAt_.end() && now - last->second < answerSpacingMs) {
        drops_.dropped("request for the state", "asked again within " + std::to_string(answerSpacingMs) + " ms");
        return;
    }
    if (answeredAt_.size() >= rememberedDevices) answeredAt_.clear();
    answeredAt_[device] = now;
    collect();  // the answer holds everything up to now
    SyncAnswer reply{request->nonce, controlState(), plugin_ != nullptr ? catchUpFor(*request) : CatchUp{}};
    const auto bytes = reply.encode();
    if (bytes.size() > StudentLimits{}.answerBytes) {
        drops_.dropped("answer", std::to_string(bytes.size()) + " bytes, more than students take");
        return;
    }
    channel_->publish(topics_.state(device), bytes, false);
}

// The blobs the student lacks when they are few and kept; otherwise the plug-in's snapshot,
// which shows the student the teacher's state at once. Without a snapshot, what is kept.
CatchUp TeacherLink::catchUpFor(const SyncRequest& request) {
    CatchUp catchUp;
    catchUp.session = log_.session();
    const std::uint32_t last = log_.lastSequence();
    const bool sameLesson = request.session == log_.session() && request.applied <= last;
    const std::uint32_t from = sameLesson ? request.applied : 0;
    const bool kept = from + 1 >= log_.firstKept();
    if (const auto* state = plugin_sdk::snapshotOf(*plugin_); state && (!kept || last - from > gapBlobs)) {
        catchUp.base = last;
        catchUp.snapshot = state->snapshot();
        return catchUp;
    }
    catchUp.base = kept ? from : log_.firstKept() - 1;
    for (std::uint32_t sequence = catchUp.base + 1; sequence <= last; ++sequence) catchUp.add(*log_.blob(sequence));
    return catchUp;
}

ControlMessage TeacherLink::controlState() const {
    ControlMessage control;
    control.teacher = device_;
    control.upMs = upMs();
    if (plugin_ != nullptr) {
        control.open = true;
        control.plugin = pluginName_;
        control.session = log_.session();
        control.sequence = log_.lastSequence();
    }
    return control;
}

// ---- publishing

bool TeacherLink::canPublish() const { return claim_ == Claim::Holding && channel_->connected(); }

void TeacherLink::publishPresence(bool present) {
    if (claim_ != Claim::Holding && claim_ != Claim::Claiming) return;
    if (!channel_->connected()) return;
    channel_->publish(topics_.presence(), PresenceMessage{present, device_, upMs()}.encode(), true);
    if (!unechoedSince_) unechoedSince_ = loop().now();
}

void TeacherLink::publishControl() {
    if (!canPublish()) return;
    channel_->publish(topics_.control(), controlState().encode(), true);
    if (!unechoedSince_) unechoedSince_ = loop().now();
}

// Blobs let go from the log before they could leave are not sent: students that missed
// them ask, and get a catch-up.
void TeacherLink::flushOutbox() {
    if (!canPublish() || plugin_ == nullptr) return;
    const auto topic = topics_.plugin(pluginName_);
    published_ = std::max(published_, log_.firstKept() - 1);
    while (published_ < log_.lastSequence()) {
        const std::uint32_t sequence = published_ + 1;
        if (!channel_->publish(topic, BlobMessage{log_.session(), sequence, *log_.blob(sequence)}.encode(), false)) return;
        published_ = sequence;
    }
}

void TeacherLink::refreshState() {
    LinkState state = LinkState::Connecting;
    if (owned_ && owned_->state() != LinkState::Up) {
        state = owned_->state();
    } else if (claim_ == Claim::Yielded) {
        state = LinkState::AnotherTeacher;
    } else if (unheard_) {
        state = LinkState::Unheard;
    } else if (claim_ != Claim::Away) {
        state = LinkState::Up;  // while it claims, too: what it publishes waits for the claim
    }
    status_.set(state);
}

}  // namespace classroom
