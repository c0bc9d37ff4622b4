/*
 * Keeps one plug-in copy in step with a teacher's numbered blobs. Messages come in through take,
 * which sorts them by topic: control states go to follow, which opens or closes the lesson, and
 * answers go there too before their catch-up is applied. Live, early and caught-up blobs all end
 * in apply, which moves applied_ forward. Signs of a gap lead to ask, whose timer repeats the
 * request until stopAsking. The message handlers and the timers share this state without locks, so
 * both must run on the event loop's thread.
 */
#include "apps/classroom/StudentLink.h"

#include <algorithm>
#include <exception>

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
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/net/MqttClient.h"
#include "plugin_sdk/IPluginSDK.h"
#include "plugin_sdk/IPluginSnapshot.h"

namespace classroom {

namespace {

constexpr std::int64_t minuteMs = 60000;
// Answers are matched to the last few requests, so that a late one still counts.
constexpr std::size_t keptNonces = 8;
// However the messages go, a student asks no more often than this.
constexpr std::size_t requestsPerMinute = 30;

platform::EventLoop& loop() { return platform::EventLoop::get(); }

}  // namespace

// The name is settled once, before delegating, so that the connection and device_ get the same
// one.
StudentLink::StudentLink(const ClassroomSettings& settings, StudentHooks hooks, StudentLimits limits)
    : StudentLink(settings, settings.device.empty() ? DeviceIdentity::made() : settings.device, std::move(hooks),
                  limits) {}

// The order of the members matters here: owned_ is declared before channel_, which points into it,
// and before device_, which takes the name by move after the connection has used it.
StudentLink::StudentLink(const ClassroomSettings& settings, std::string device, StudentHooks hooks,
                         StudentLimits limits)
    : owned_(std::make_unique<ClassroomConnection>(settings, device, std::nullopt, limits.largestMessage())),
      channel_(owned_.get()),
      topics_(settings.classroom),
      device_(std::move(device)),
      hooks_(std::move(hooks)),
      limits_(limits),
      status_(settings.classroom),
      opens_(std::size_t(limits.opensPerMinute), minuteMs),
      notices_(std::size_t(limits.noticesPerMinute), minuteMs),
      requests_(requestsPerMinute, minuteMs) {
    owned_->onConnected([this] { connected(); });
    owned_->onMessage([this](const platform::MqttMessage& message) { take(message); });
    owned_->onStateChange([this] { refreshState(); });
}

// owned_ stays empty here, so start does nothing and the caller has to bring the channel up and
// call connected and take.
StudentLink::StudentLink(ClassroomChannel& channel, const std::string& classroom, std::string device,
                         StudentHooks hooks, StudentLimits limits)
    : channel_(&channel),
      topics_(classroom),
      device_(std::move(device)),
      hooks_(std::move(hooks)),
      limits_(limits),
      status_(classroom),
      opens_(std::size_t(limits.opensPerMinute), minuteMs),
      notices_(std::size_t(limits.noticesPerMinute), minuteMs),
      requests_(requestsPerMinute, minuteMs) {}

// Both timers hold a bare this, so neither may fire after the link is gone.
StudentLink::~StudentLink() {
    loop().cancel(askTimer_);
    loop().cancel(gapTimer_);
}

void StudentLink::start() {
    if (owned_) owned_->start();
}

// Presence first: the broker hands over a subscription's retained message as it takes it,
// and a teacher known to have left is not followed on the strength of an old control copy.
void StudentLink::connected() {
    // What was heard on an earlier connection no longer counts, so a retained control state may
    // serve as a hint again.
    heardTeacher_ = false;
    for (const auto& filter : {topics_.presence(), topics_.control(), topics_.everyPlugin(), topics_.notice(),
                               topics_.state(device_)}) {
        channel_->subscribe(filter);
    }
    // A request from before the reconnect may be lost, and while asking_ is set ask would return
    // at once. Stopping first lets a new request go out now, with the shortest wait before its
    // repeat.
    stopAsking();
    ask();
    refreshState();
}

void StudentLink::take(const platform::MqttMessage& message) {
    if (message.topic == topics_.control()) {
        takeControl(message);
    } else if (message.topic == topics_.presence()) {
        takePresence(message);
    } else if (message.topic == topics_.notice()) {
        takeNotice(message);
    } else if (message.topic == topics_.state(device_)) {
        takeAnswer(message);
    } else if (const auto plugin = topics_.nameIn(message.topic, "plugin"); !plugin.empty()) {
        takeBlob(plugin, message);
    }
}

void StudentLink::takeControl(const platform::MqttMessage& message) {
    const auto control = ControlMessage::decode(message.payload, limits_);
    if (!control) {
        drops_.dropped("control message", "not understood or over the limits");
        return;
    }
    follow(*control, message.retained ? Origin::Retained : Origin::Live);
}

void StudentLink::takePresence(const platform::MqttMessage& message) {
    const auto presence = PresenceMessage::decode(message.payload, limits_);
    if (!presence) {
        drops_.dropped("presence message", "not understood or over the limits");
        return;
    }
    if (message.retained && heardTeacher_) return;  // an old copy; the teacher has spoken since
    if (presence->present) {
        if (message.retained) return;  // only the teacher's own word, or its answer, opens anything
        // A teacher that comes back, or the first word of one: what does it teach? A teacher
        // followed all along that only reconnected has lost nothing of what it sends.
        if (teacherGone_ || !heardTeacher_) ask();
        // Cleared only after the test above has used it. Left set, it would keep askAgain from
        // repeating the request.
        if (teacherGone_) {
            teacherGone_ = false;
            refreshState();
        }
        return;
    }
    // A second teacher's device leaving is not the teacher leaving.
    if (!teacher_.empty() && !presence->teacher.empty() && presence->teacher != teacher_) return;
    teacherLeft();
    // A stored departure may be out of date, so the request made by connected keeps its nonce: its
    // answer can still show that the teacher is there. It is not repeated, though, while
    // teacherGone_ is set.
    if (!message.retained) stopAsking();
}

void StudentLink::teacherLeft() {
    if (!teacherGone_) platform::trace("classroom: the teacher has left");
    teacherGone_ = true;
    closeCurrent();
    refreshState();
}

void StudentLink::takeNotice(const platform::MqttMessage& message) {
    const auto notice = NoticeMessage::decode(message.payload, limits_);
    if (!notice) {
        drops_.dropped("notice", "not understood or over the limits");
        return;
    }
    if (message.retained) return;  // an old notice is no notice
    if (!teacher_.empty() && !notice->teacher.empty() && notice->teacher != teacher_) {
        drops_.dropped("notice", "not from the teacher followed");
        return;
    }
    // Tested last, so that notices dropped above use up nothing of the minute's allowance.
    if (!notices_.allow(loop().now())) {
        drops_.dropped("notice", "more than " + std::to_string(limits_.noticesPerMinute) + " in a minute");
        return;
    }
    platform::trace("classroom: the teacher's notice is shown");
    if (hooks_.showNotice) hooks_.showNotice(notice->text);
}

// The origin decides what a control state may do. A retained one counts only until the teacher is
// heard or known to have left; a live one or an answer names the teacher and ends its absence.
void StudentLink::follow(const ControlMessage& control, Origin origin) {
    if (origin == Origin::Retained && (heardTeacher_ || teacherGone_)) return;
    if (origin != Origin::Retained) {
        heardTeacher_ = true;
        // Later notices and departures are compared with this name; while it is empty, that
        // comparison is skipped.
        teacher_ = control.teacher;
        if (teacherGone_) {
            teacherGone_ = false;
            refreshState();
        }
    }
    if (!control.open) {
        closeCurrent();
        // An answer has already stopped the asking in takeAnswer, and a retained copy may be old,
        // so its request stays open.
        if (origin == Origin::Live) stopAsking();  // nothing to catch up with
        return;
    }
    const bool sameLesson = plugin_ != nullptr && control.plugin == pluginName_ && control.session == session_;
    if (!sameLesson && !openLesson(control)) return;
    // The answer brings its own catch-up, which takeAnswer applies next. Comparing numbers here
    // would ask again for what is already in hand.
    if (origin == Origin::Answer) return;
    // A lesson just opened has applied_ at 0, so one in which the teacher has sent no blob yet
    // needs no request.
    if (control.sequence == applied_) {
        if (origin == Origin::Live) stopAsking();  // in step by the teacher's own word
        return;
    }
    if (control.sequence < applied_) {
        ask();  // ahead of the teacher: something applied was not the teacher's
    } else if (sameLesson && origin == Origin::Live) {
        // With applied_ at 10 and the teacher at 12, blobs 11 and 12 may still be on their way, so
        // the request waits. A lesson just opened or a retained copy takes the branch below and
        // asks at once.
        checkGapLater(control.sequence);
    } else {
        ask();
    }
}

// Replaces the open lesson by the one in the control state. When the rate limit refuses, the
// lesson before it stays open; when the host cannot open the plug-in, that one is already closed.
bool StudentLink::openLesson(const ControlMessage& control) {
    // Tested before opens_, so that repeated control states for a refused lesson use up no opens.
    // Only the latest refusal is kept, and a new session of the same plug-in is tried afresh.
    if (control.plugin == refusedPlugin_ && control.session == refusedSession_) return false;
    if (!opens_.allow(loop().now())) {
        drops_.dropped("plug-in open", "more than " + std::to_string(limits_.opensPerMinute) + " in a minute");
        return false;
    }
    closeCurrent();
    plugin_ = hooks_.openPlugin ? hooks_.openPlugin(control.plugin) : nullptr;
    if (plugin_ == nullptr) {
        refusedPlugin_ = control.plugin;
        refusedSession_ = control.session;
        drops_.dropped("plug-in open", "cannot open plug-in " + control.plugin);
        return false;
    }
    pluginName_ = control.plugin;
    session_ = control.session;
    applied_ = 0;
    waiting_.clear();
    channel_->setLessonRunning(true);
    platform::trace("classroom: teacher opened " + pluginName_);
    return true;
}

// May be called with nothing open; then only the gap timer is cancelled.
void StudentLink::closeCurrent() {
    loop().cancel(gapTimer_);
    gapTimer_ = 0;
    if (plugin_ == nullptr) return;
    platform::trace("classroom: teacher closed " + pluginName_);
    // The name is copied because pluginName_ is cleared before the hook needs it. The hook comes
    // last: the host may destroy the copy in it, and by then plugin_ no longer points there.
    const auto name = pluginName_;
    plugin_ = nullptr;
    pluginName_.clear();
    session_ = 0;
    applied_ = 0;
    waiting_.clear();
    channel_->setLessonRunning(false);
    if (hooks_.closePlugin) hooks_.closePlugin(name);
}

void StudentLink::takeBlob(const std::string& plugin, const platform::MqttMessage& message) {
    // The size is checked before decoding, with the same bound that largestMessage uses for a
    // blob.
    if (message.payload.size() > limits_.blobBytes + 8) {
        drops_.dropped("blob", std::to_string(message.payload.size()) + " bytes, over the limit of " +
                                   std::to_string(limits_.blobBytes));
        return;
    }
    auto blob = BlobMessage::decode(message.payload);
    if (!blob) {
        drops_.dropped("blob", "shorter than its header");
        return;
    }
    if (plugin_ == nullptr || plugin != pluginName_) return;  // not the lesson followed
    if (blob->session != session_) {
        ask();  // a lesson this student has not heard of: its control state was missed or is on the way
        return;
    }
    if (blob->sequence <= applied_) return;  // delivered again
    // The subtraction is unsigned and cannot wrap, as only numbers above applied_ get here. With
    // applied_ at 40 and a limit of 1000, number 1040 still passes and 1041 is dropped.
    if (blob->sequence - applied_ > limits_.sequenceJump) {
        drops_.dropped("blob", "number " + std::to_string(blob->sequence) + " is more than " +
                                   std::to_string(limits_.sequenceJump) + " ahead of " + std::to_string(applied_));
        ask();
        return;
    }
    if (blob->sequence == applied_ + 1) {
        apply(blob->sequence, blob->blob);
        applyWaiting();
        return;
    }
    if (waiting_.size() >= limits_.waitingBlobs) {
        drops_.dropped("blob", "more than " + std::to_string(limits_.waitingBlobs) + " wait for a missing one");
    } else {
        // emplace keeps the first blob under a number, so an early one that comes twice changes
        // nothing.
        waiting_.emplace(blob->sequence, std::move(blob->blob));
    }
    // Also asked when the blob was not kept, since a catch-up can bring it. A run of early blobs
    // sends one request, because ask returns while one is out.
    ask();
}

void StudentLink::takeAnswer(const platform::MqttMessage& message) {
    if (message.retained) return;  // an answer is for one request; a stored copy is stale
    const auto answer = SyncAnswer::decode(message.payload, limits_);
    if (!answer) {
        drops_.dropped("answer", "not understood or over the limits");
        return;
    }
    if (std::find(nonces_.begin(), nonces_.end(), answer->nonce) == nonces_.end()) return;  // not awaited
    // This forgets all nonces, so a second answer, to an earlier try, is passed over as not
    // awaited.
    stopAsking();
    follow(answer->control, Origin::Answer);
    // follow may have refused to open the lesson, leaving nothing or another session open, and the
    // catch-up must not go into that one.
    if (answer->control.open && plugin_ != nullptr && answer->control.session == session_) applyCatchUp(answer->catchUp);
}

// The snapshot stands for everything up to number base, and blob i has number base + 1 + i: with
// base 40, three blobs are 41 to 43.
void StudentLink::applyCatchUp(const CatchUp& catchUp) {
    if (catchUp.base + catchUp.blobCount() < applied_) {
        // Further than the teacher has come: blobs that were not the teacher's took numbers
        // of the lesson. The teacher's state replaces them.
        drops_.dropped("blob", "blobs up to " + std::to_string(applied_) + " were not the teacher's, who is at " +
                                   std::to_string(catchUp.base + catchUp.blobCount()));
        // With applied_ at 40, base 30 and five blobs, the teacher is at 35. Starting from 0 lets
        // the snapshot set 30 and blobs 31 to 35 follow.
        applied_ = 0;
        waiting_.clear();
    }
    const bool takesSnapshot = catchUp.base > applied_ && !catchUp.snapshot.empty();
    if (const auto* state = plugin_sdk::snapshotOf(*plugin_)) {
        // The records are added up before anything is applied, so that a catch-up over the limit
        // is refused whole and not halfway through.
        std::size_t records = 0;
        try {
            if (takesSnapshot) records += state->recordCount(catchUp.snapshot);
            for (std::size_t i = 0; i < catchUp.blobCount(); ++i) records += state->recordCount(catchUp.blob(i));
        } catch (const platform::Error&) {
            // update refuses such blobs one by one below, and says why
        }
        if (records > limits_.recordsPerCatchUp) {
            drops_.dropped("catch-up", std::to_string(records) + " records, over the limit of " +
                                           std::to_string(limits_.recordsPerCatchUp));
            return;
        }
    }
    if (catchUp.base > applied_) {
        if (takesSnapshot) {
            apply(catchUp.base, catchUp.snapshot);
        } else {
            applied_ = catchUp.base;  // what came before was not sent: the lesson goes on from here
        }
    }
    for (std::size_t i = 0; i < catchUp.blobCount(); ++i) {
        const std::uint32_t sequence = catchUp.base + 1 + std::uint32_t(i);
        // Numbers up to applied_ were passed on before and are skipped: with applied_ at 41, a
        // catch-up of 41 to 43 applies 42 and 43.
        if (sequence == applied_ + 1) apply(sequence, catchUp.blob(i));
    }
    applyWaiting();
}

void StudentLink::applyWaiting() {
    // The map is sorted by number, so the lowest comes first and a hole ends the loop. With
    // applied_ at 43 and 42, 44 and 46 waiting, 42 is thrown away, 44 is applied and 46 waits for
    // 45.
    while (!waiting_.empty() && waiting_.begin()->first <= applied_ + 1) {
        auto next = waiting_.extract(waiting_.begin());
        if (next.key() == applied_ + 1) apply(next.key(), next.mapped());
    }
}

void StudentLink::apply(std::uint32_t sequence, const platform::Bytes& blob) {
    // The number counts as done even if the blob is then refused. Otherwise each later blob would
    // look early, and the same bad one would be asked for again.
    applied_ = sequence;
    if (!takesRecords(blob, limits_.recordsPerBlob, "blob")) return;
    // An exception from the plug-in ends here, so the loops that call apply go on to the next
    // blob.
    try {
        plugin_->update(blob);
    } catch (const std::exception& error) {
        drops_.dropped("blob", "blob " + std::to_string(sequence) + " of " + pluginName_ + " rejected: " + error.what());
    }
}

bool StudentLink::takesRecords(const platform::Bytes& blob, std::size_t limit, const char* kind) {
    const auto* state = plugin_sdk::snapshotOf(*plugin_);
    // A plug-in that offers no snapshot interface cannot count records, so its blobs pass
    // uncounted.
    if (state == nullptr) return true;
    std::size_t records = 0;
    try {
        records = state->recordCount(blob);
    } catch (const platform::Error&) {
        return true;  // update refuses it, and says why
    }
    if (records <= limit) return true;
    drops_.dropped(kind, std::to_string(records) + " records, over the limit of " + std::to_string(limit));
    return false;
}

void StudentLink::ask() {
    // Nothing is noted for later while offline, because connected asks anyway.
    if (asking_ || !channel_->connected()) return;
    asking_ = true;
    loop().cancel(askTimer_);
    askTimer_ = loop().setTimeout(askDelayMs_, [this] {
        askTimer_ = 0;
        askAgain();
    });
    // The timer is already set at this point, so a request held back by the limit is tried again
    // when it fires.
    if (!requests_.allow(loop().now())) {
        drops_.dropped("request for the state", "more than " + std::to_string(requestsPerMinute) + " in a minute");
        return;
    }
    // 0 is drawn again, because SyncRequest::decode refuses it as a nonce.
    std::uint32_t nonce = 0;
    while (nonce == 0) nonce = random_();
    nonces_.push_back(nonce);
    if (nonces_.size() > keptNonces) nonces_.pop_front();
    channel_->publish(topics_.sync(device_), SyncRequest{nonce, session_, applied_}.encode(), false);
}

// No answer yet: the teacher may be away, or the request or its answer lost.
void StudentLink::askAgain() {
    // Cleared first, or ask would return at once. The nonces stay, so a late answer to an earlier
    // try is still taken.
    asking_ = false;
    // The waits run 2000, 4000, 8000 and 16000 ms, then stay at 16000 until stopAsking sets them
    // back.
    askDelayMs_ = std::min(askDelayMs_ * 2, syncRetryMaxMs);
    if (!teacherGone_) ask();
}

void StudentLink::stopAsking() {
    asking_ = false;
    loop().cancel(askTimer_);
    askTimer_ = 0;
    askDelayMs_ = syncRetryMs;
    nonces_.clear();
}

void StudentLink::checkGapLater(std::uint32_t sequence) {
    // One check at a time: a higher number that comes while the timer runs does not move its
    // target.
    if (gapTimer_ != 0) return;
    gapTimer_ = loop().setTimeout(gapGraceMs, [this, sequence, session = session_] {
        gapTimer_ = 0;
        // The session was copied when the timer was set, so a number from one lesson is not
        // compared with the count of another.
        if (plugin_ != nullptr && session == session_ && applied_ < sequence) ask();
    });
}

// Trouble with the connection outranks an absent teacher. On a caller's channel there is no own
// connection to look at, so the state is either Up or TeacherGone.
void StudentLink::refreshState() {
    LinkState state = LinkState::Up;
    if (owned_ && owned_->state() != LinkState::Up) {
        state = owned_->state();
    } else if (teacherGone_) {
        state = LinkState::TeacherGone;
    }
    status_.set(state);
}

}  // namespace classroom
