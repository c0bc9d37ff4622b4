#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PreviewSession.h"
#include "platform/core/EventLoop.h"

namespace platform {
class Stage;
class TextField;
}  // namespace platform

namespace hx_layout {

class LayoutHost;

// Keeps a previewed layout in step with its files: when the layout, a document it
// includes, the atlas (description or picture) or the language file changes on disk, the
// document is built again into a fresh host and, once built, put in the old one's place in
// the same window. A build that fails shows its message on the stage and leaves the last
// good build there.
class LayoutWatcher {
public:
    using HostFactory = std::function<std::shared_ptr<LayoutHost>()>;

    static constexpr std::int64_t kPollMs = 500;

    LayoutWatcher(platform::Stage& stage, PreviewSession::Settings settings, HostFactory makeHost);
    ~LayoutWatcher();
    LayoutWatcher(const LayoutWatcher&) = delete;
    LayoutWatcher& operator=(const LayoutWatcher&) = delete;

    // Builds the document and starts watching its files.
    void start();
    // Looks at the files once; rebuilds when one changed since the last look.
    void poll();
    const std::shared_ptr<LayoutHost>& shownHost() const { return shown_; }
    // The failure shown on the stage; "" while the last build succeeded.
    std::string message() const;

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    class FailureLog;

    void build();
    void onFinished();
    std::vector<std::filesystem::path> watchedFiles() const;
    std::map<std::filesystem::path, Stamp> stamps() const;
    void showMessage(const std::string& text);

    platform::Stage& stage_;
    PreviewSession::Settings settings_;
    HostFactory makeHost_;
    std::shared_ptr<LayoutHost> shown_;
    std::shared_ptr<LayoutHost> building_;
    std::unique_ptr<PreviewSession> session_;
    std::shared_ptr<FailureLog> failures_;
    std::shared_ptr<platform::TextField> messageField_;
    std::map<std::filesystem::path, Stamp> stamps_;
    platform::TimerId pollTimer_ = 0;
    platform::TimerId finishTimer_ = 0;
};

}  // namespace hx_layout
