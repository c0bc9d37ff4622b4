#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/classroom/ClassroomConnection.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Timer.h"

namespace plugin_sdk {
class IPluginSDK;
}

namespace classroom {

struct ClassroomSettings;

// The teacher's side: announces which plug-in is open, collects its blobs every 100 ms
// and publishes each non-empty one, in order, and keeps a retained catch-up of the
// lesson (refreshed at most once a second) for students who join late. While the link
// is down the lesson goes on: blobs wait and leave, in order, once it is back.
class TeacherLink {
public:
    static constexpr std::int64_t collectIntervalMs = 100;
    static constexpr std::int64_t catchUpIntervalMs = 1000;

    explicit TeacherLink(const ClassroomSettings& settings);
    TeacherLink(const TeacherLink&) = delete;
    TeacherLink& operator=(const TeacherLink&) = delete;
    ~TeacherLink();

    void start() { connection_.start(); }
    void onLinkState(std::function<void(LinkState)> fn) { connection_.onLinkState(std::move(fn)); }
    LinkState linkState() const { return connection_.state(); }

    // The plug-in must stay alive until close() or until another open().
    void open(const std::string& pluginName, plugin_sdk::IPluginSDK& plugin);
    void close();
    // Collects at once instead of waiting for the next tick, for example before closing.
    void collect();

    std::uint32_t session() const { return session_; }
    std::size_t blobsSent() const { return lesson_.size(); }

private:
    void connected();
    void publishControl();
    void flushOutbox();
    void scheduleCatchUp();
    void publishCatchUp();

    ClassroomConnection connection_;
    platform::Timer collectTimer_{collectIntervalMs};
    plugin_sdk::IPluginSDK* plugin_ = nullptr;
    std::string pluginName_;
    std::uint32_t session_ = 0;
    std::vector<platform::Bytes> lesson_;  // every blob since open, for the catch-up
    std::size_t published_ = 0;            // how many of them were handed to the broker connection
    bool catchUpStale_ = false;
    std::optional<std::int64_t> lastCatchUpAt_;
    platform::TimerId catchUpTimeout_ = 0;
};

}  // namespace classroom
