#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "apps/classroom/ClassroomTopics.h"
#include "apps/classroom/DropLog.h"
#include "apps/classroom/LessonLog.h"
#include "apps/classroom/LinkState.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Timer.h"

namespace platform {
struct MqttMessage;
}

namespace plugin_sdk {
class IPluginSDK;
}

namespace classroom {

class CatchUp;
class ClassroomChannel;
class ClassroomConnection;
struct ClassroomSettings;
struct ControlMessage;
struct SyncRequest;

// The teacher's side. Its device announces itself (present, and gone as its last will and
// when it leaves), holds the classroom once no other teacher's device does, and then
// announces which plug-in is open, collects its blobs every 100 ms and publishes each that
// holds records, in order, numbered within the lesson. The control state goes out again
// every few seconds, so that a stale copy anywhere corrects itself. A student's request on
// its sync topic is answered with the control state and a bounded catch-up: the blobs it
// missed, or the plug-in's snapshot of what it shows. While the link is down the lesson goes
// on: blobs wait and leave, in order, once it is back. It listens to its own topics: a second
// teacher's device yields to the one that held the classroom first, and one whose messages
// never come back says so.
class TeacherLink {
public:
    static constexpr std::int64_t collectIntervalMs = 100;
    static constexpr std::int64_t controlIntervalMs = 3000;
    // After connecting, how long it listens for a teacher that holds the classroom already.
    static constexpr std::int64_t claimWindowMs = 1000;
    // A message of its own that has not come back after this long: its account may not write.
    static constexpr std::int64_t echoLimitMs = 5000;
    // The holder yielded to unheard for this long: it is taken to be gone.
    static constexpr std::int64_t holderSilenceMs = 10000;
    // A connection back within this long goes on holding the classroom without a new claim.
    static constexpr std::int64_t shortDropMs = 10000;
    // The blobs kept for students that miss a few.
    static constexpr std::size_t keptBlobBytes = 32 * 1024;
    // A student further behind than this many blobs is sent the plug-in's snapshot instead.
    static constexpr std::uint32_t gapBlobs = 50;
    // One device is answered no more often than this.
    static constexpr std::int64_t answerSpacingMs = 250;
    // How long leaving waits for the last messages to be acknowledged.
    static constexpr std::chrono::milliseconds leaveGrace{1000};

    explicit TeacherLink(const ClassroomSettings& settings);
    // On a channel that the caller owns and feeds through connected(), disconnected() and take().
    TeacherLink(ClassroomChannel& channel, const std::string& classroom, std::string device);
    TeacherLink(const TeacherLink&) = delete;
    TeacherLink& operator=(const TeacherLink&) = delete;
    ~TeacherLink();  // leave(), without a last collect from the plug-in

    void start();
    void onLinkState(std::function<void(LinkState)> fn) { status_.onChange(std::move(fn)); }
    LinkState linkState() const { return status_.state(); }

    // The plug-in must stay alive until close() or until another open().
    void open(const std::string& pluginName, plugin_sdk::IPluginSDK& plugin);
    // Collects the last blob, tells the students and returns how many blobs the lesson had.
    std::uint32_t close();
    // Collects at once instead of waiting for the next tick.
    void collect();
    // A notice for every student's screen; false when it cannot go now.
    bool sendNotice(const std::string& text);
    // The device leaves the classroom: the lesson closes, the students are told, and the
    // connection ends once that has been acknowledged (or grace has passed).
    void leave(std::chrono::milliseconds grace = leaveGrace);

    std::uint32_t session() const { return log_.session(); }
    // Blobs of the open lesson so far.
    std::uint32_t blobsSent() const { return log_.lastSequence(); }
    const std::string& device() const { return device_; }
    bool holdsClassroom() const { return claim_ == Claim::Holding; }

    void connected();
    void disconnected();
    void take(const platform::MqttMessage& message);

private:
    enum class Claim { Away, Claiming, Holding, Yielded };

    TeacherLink(const ClassroomSettings& settings, std::string device);

    void startClaim();
    void hold();
    void yieldTo(const std::string& holder);
    void heardTeacher(const std::string& teacher, std::int64_t theirUpMs, bool present, bool retained);
    std::int64_t upMs() const;

    void answer(const std::string& device, const platform::MqttMessage& message);
    CatchUp catchUpFor(const SyncRequest& request);
    ControlMessage controlState() const;
    bool holdsRecords(const platform::Bytes& blob);

    void publishPresence(bool present);
    void publishControl();
    void controlTick();
    void flushOutbox();
    bool canPublish() const;
    void refreshState();

    std::unique_ptr<ClassroomConnection> owned_;
    ClassroomChannel* channel_;
    ClassroomTopics topics_;
    std::string classroom_;
    std::string device_;
    LinkStatus status_;
    DropLog drops_;

    platform::Timer collectTimer_{collectIntervalMs};
    platform::Timer controlTimer_{controlIntervalMs};
    platform::TimerId claimTimeout_ = 0;

    plugin_sdk::IPluginSDK* plugin_ = nullptr;
    std::string pluginName_;
    LessonLog log_{keptBlobBytes};
    std::uint32_t published_ = 0;  // the newest blob handed to the connection
    std::mt19937 random_{std::random_device{}()};

    Claim claim_ = Claim::Away;
    std::int64_t heldSince_ = 0;
    std::optional<std::int64_t> droppedAt_;  // when a held connection was lost
    std::string holder_;                     // the device yielded to
    std::int64_t holderHeardAt_ = 0;
    std::int64_t objectedAt_ = -1'000'000;
    std::optional<std::int64_t> unechoedSince_;  // the oldest message of ours not come back
    bool unheard_ = false;
    std::map<std::string, std::int64_t> answeredAt_;  // by device
    bool left_ = false;
};

}  // namespace classroom
