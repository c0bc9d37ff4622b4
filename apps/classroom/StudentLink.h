#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "apps/classroom/ClassroomTopics.h"
#include "apps/classroom/DropLog.h"
#include "apps/classroom/LinkState.h"
#include "apps/classroom/RateWindow.h"
#include "apps/classroom/StudentLimits.h"
#include "platform/core/EventLoop.h"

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

// What the student's host does at the teacher's word.
struct StudentHooks {
    // Makes the student's copy (switched into the student role) and returns it; nullptr
    // when it cannot. The copy must stay alive until `closePlugin` is called for it.
    std::function<plugin_sdk::IPluginSDK*(const std::string& name)> openPlugin;
    std::function<void(const std::string& name)> closePlugin;
    // Shows the teacher's notice on the screen (a toast).
    std::function<void(const std::string& text)> showNotice;
};

// The student's side: follows the teacher's open and close, and passes every blob of the
// open lesson to the copy's update exactly once and in the teacher's order: what comes
// twice is dropped, what comes early waits for what is missing. Whenever it connects, sees a
// gap or a lesson it is not in step with, it asks the teacher on its own sync topic, and
// the teacher's answer (the control state and a catch-up) brings it in step; retained
// messages are taken only as a hint until the teacher's own word arrives. When the
// teacher's device leaves, the tool closes and the link says so; the next lesson is
// followed when it comes. Every message is bounded by the limits; what is dropped is logged.
class StudentLink {
public:
    // No answer: asked again, waiting twice as long each time up to the maximum.
    static constexpr std::int64_t syncRetryMs = 2000;
    static constexpr std::int64_t syncRetryMaxMs = 16000;
    // A control state ahead of what arrived: the blobs may still be on their way this long.
    static constexpr std::int64_t gapGraceMs = 1000;

    StudentLink(const ClassroomSettings& settings, StudentHooks hooks, StudentLimits limits = {});
    // On a channel that the caller owns and feeds through connected() and take().
    StudentLink(ClassroomChannel& channel, const std::string& classroom, std::string device, StudentHooks hooks,
                StudentLimits limits = {});
    StudentLink(const StudentLink&) = delete;
    StudentLink& operator=(const StudentLink&) = delete;
    ~StudentLink();

    void start();
    void onLinkState(std::function<void(LinkState)> fn) { status_.onChange(std::move(fn)); }
    LinkState linkState() const { return status_.state(); }

    const std::string& openPlugin() const { return pluginName_; }
    std::uint32_t session() const { return session_; }
    // The number of the last blob of the open lesson passed to update (or rejected by it):
    // the student is in step with the teacher up to there.
    std::uint32_t applied() const { return applied_; }
    bool teacherGone() const { return teacherGone_; }
    // Whether a request for the state is waiting for its answer.
    bool asking() const { return asking_; }
    const std::string& device() const { return device_; }

    // The connection is up and its subscriptions may be taken.
    void connected();
    void take(const platform::MqttMessage& message);

private:
    enum class Origin { Live, Retained, Answer };

    StudentLink(const ClassroomSettings& settings, std::string device, StudentHooks hooks, StudentLimits limits);
    void listen();

    void takeControl(const platform::MqttMessage& message);
    void takePresence(const platform::MqttMessage& message);
    void takeNotice(const platform::MqttMessage& message);
    void takeBlob(const std::string& plugin, const platform::MqttMessage& message);
    void takeAnswer(const platform::MqttMessage& message);

    void follow(const ControlMessage& control, Origin origin);
    bool openLesson(const ControlMessage& control);
    void closeCurrent();
    void applyCatchUp(const CatchUp& catchUp);
    void applyWaiting();
    void apply(std::uint32_t sequence, const platform::Bytes& blob);
    bool takesRecords(const platform::Bytes& blob, std::size_t limit, const char* kind);
    void teacherLeft();

    void ask();
    void askAgain();
    void stopAsking();
    void checkGapLater(std::uint32_t sequence);
    void refreshState();

    std::unique_ptr<ClassroomConnection> owned_;
    ClassroomChannel* channel_;
    ClassroomTopics topics_;
    std::string device_;
    StudentHooks hooks_;
    StudentLimits limits_;
    LinkStatus status_;
    DropLog drops_;

    plugin_sdk::IPluginSDK* plugin_ = nullptr;
    std::string pluginName_;
    std::uint32_t session_ = 0;
    std::uint32_t applied_ = 0;
    std::map<std::uint32_t, platform::Bytes> waiting_;

    std::string refusedPlugin_;  // the lesson whose plug-in would not open: not tried again
    std::uint32_t refusedSession_ = 0;

    std::string teacher_;       // the teacher device followed
    bool teacherGone_ = false;
    bool heardTeacher_ = false;  // its own word since this connection came up (not a retained copy)

    bool asking_ = false;
    std::deque<std::uint32_t> nonces_;  // of the requests not yet answered, newest last
    std::int64_t askDelayMs_ = syncRetryMs;
    platform::TimerId askTimer_ = 0;
    platform::TimerId gapTimer_ = 0;
    std::mt19937 random_{std::random_device{}()};

    RateWindow opens_;
    RateWindow notices_;
    RateWindow requests_;
};

}  // namespace classroom
