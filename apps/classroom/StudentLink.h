#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "apps/classroom/CatchUp.h"
#include "apps/classroom/ClassroomConnection.h"

namespace plugin_sdk {
class IPluginSDK;
}

namespace classroom {

struct ClassroomSettings;

// What the student's host does when the teacher opens or closes a plug-in.
struct StudentHooks {
    // Makes the student's copy (switched into the student role) and returns it; nullptr
    // when it cannot. The copy must stay alive until `closePlugin` is called for it.
    std::function<plugin_sdk::IPluginSDK*(const std::string& name)> openPlugin;
    std::function<void(const std::string& name)> closePlugin;
};

// The student's side: follows the teacher's open and close, and passes every blob of the
// open lesson to the copy's update exactly once and in the teacher's order: what a
// reconnect delivers twice is dropped, what comes early waits for what is missing, which
// the teacher's catch-up fills in. A blob that update rejects is logged and dropped.
class StudentLink {
public:
    // Blobs that may wait for a missing one; beyond that the gap is given up.
    static constexpr std::size_t maxWaiting = 10000;

    StudentLink(const ClassroomSettings& settings, StudentHooks hooks);
    StudentLink(const StudentLink&) = delete;
    StudentLink& operator=(const StudentLink&) = delete;
    ~StudentLink();

    void start() { connection_.start(); }
    void onLinkState(std::function<void(LinkState)> fn) { connection_.onLinkState(std::move(fn)); }
    LinkState linkState() const { return connection_.state(); }

    const std::string& openPlugin() const { return pluginName_; }
    // How many blobs of the open lesson have been passed to update (or rejected by it).
    std::uint32_t applied() const { return applied_; }
    // Whether it listens to the catch-ups: after (re)connecting and while blobs are
    // missing. The teacher refreshes the catch-up every second with the whole lesson, so a
    // student in step does not take it.
    bool followsCatchUp() const { return followsCatchUp_; }

private:
    void subscribe();
    void received(const std::string& topic, const platform::Bytes& payload);
    void controlReceived(const platform::Bytes& payload);
    void blobReceived(const std::string& plugin, const platform::Bytes& payload);
    void catchUpReceived(const std::string& plugin, const platform::Bytes& payload);
    void applyCatchUp(const CatchUp& catchUp);
    void applyWaiting();
    void apply(std::uint32_t sequence, const platform::Bytes& blob);
    void closeCurrent();
    void followCatchUp(bool follow);

    ClassroomConnection connection_;
    StudentHooks hooks_;
    plugin_sdk::IPluginSDK* plugin_ = nullptr;
    std::string pluginName_;
    std::uint32_t session_ = 0;
    std::uint32_t applied_ = 0;
    std::map<std::uint32_t, platform::Bytes> waiting_;
    bool followsCatchUp_ = false;
    // A catch-up that came before the control message that opens its lesson.
    std::map<std::string, CatchUp> earlyCatchUps_;
};

}  // namespace classroom
