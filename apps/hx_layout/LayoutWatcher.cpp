/*
 * Polls the modification stamps of a layout's files and rebuilds the layout when they differ from
 * the last ones taken. poll() starts build(), which fills a host kept off the stage, and a timer
 * calls onFinished() once the session ends. That either swaps the new host in or shows a failure
 * message. A non-null session_ marks a running build and keeps a second one from starting, and
 * during that time a FailureLog stands in front of the normal log sink.
 */
#include "LayoutWatcher.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "LayoutHost.h"
#include "platform/core/Log.h"
#include "platform/core/LogSink.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/io/StandardFolders.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/net/StepLoader.h"

namespace hx_layout {

namespace fs = std::filesystem;

// While a build runs, the log lines that tell why a document failed are kept; every line
// still goes where it went before.
class LayoutWatcher::FailureLog : public platform::LogSink {
public:
    explicit FailureLog(std::shared_ptr<platform::LogSink> next) : next_(std::move(next)) {}
    // The line is passed on before it is examined. Failures are recognised by plain substring, so
    // rewording such a log message elsewhere would stop it from reaching the stage.
    void write(std::string_view line) override {
        if (next_) next_->write(line);
        else std::cerr << line << '\n';
        if (line.find("失败") != std::string_view::npos || line.find("not loaded") != std::string_view::npos)
            lines_.emplace_back(line);
    }
    const std::shared_ptr<platform::LogSink>& next() const { return next_; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::shared_ptr<platform::LogSink> next_;
    std::vector<std::string> lines_;
};

namespace {

// How often a running build is checked for its end.
constexpr std::int64_t kFinishCheckMs = 50;

// An absolute path replaces the root, as operator/ of std::filesystem::path does. The application
// directory has to be set before the first call.
fs::path underRoot(const std::string& relative) {
    return platform::StandardFolders::applicationDirectory().path() / relative;
}

// The src of every HxInclude among the document's root elements ("" for an unreadable file).
std::vector<std::string> includesOf(const fs::path& layout) {
    std::ifstream in(layout, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> sources;
    try {
        const auto document = platform::XmlDocument::parse(text.str());
        for (const auto& element : document.root().children())
            if (element.name() == "HxInclude") sources.push_back(element.attribute("src"));
    } catch (const std::exception&) {
        // The build reports a document that does not parse.
    }
    return sources;
}

}  // namespace

LayoutWatcher::LayoutWatcher(platform::Stage& stage, PreviewSession::Settings settings, HostFactory makeHost)
    : stage_(stage), settings_(std::move(settings)), makeHost_(std::move(makeHost)) {}

// Both timers capture this, so they are cancelled here. failures_ is set only while a build runs,
// and in that case the previous sink is put back.
LayoutWatcher::~LayoutWatcher() {
    platform::EventLoop::get().cancel(pollTimer_);
    platform::EventLoop::get().cancel(finishTimer_);
    if (failures_) platform::Log::setSink(failures_->next());
}

void LayoutWatcher::start() {
    // Taken before the build, so that a file saved while the build runs differs from the recorded
    // stamp and is noticed afterwards.
    stamps_ = stamps();
    build();
    pollTimer_ = platform::EventLoop::get().startTimer(kPollMs, 0, [this] { poll(); });
}

std::vector<fs::path> LayoutWatcher::watchedFiles() const {
    std::vector<fs::path> files = {underRoot(settings_.layout)};
    // Only the layout's own includes are followed, not those inside an included document. The list
    // is worked out again at each look, so a newly added include is watched without a restart.
    for (const auto& src : includesOf(files.front())) files.push_back(underRoot(src));
    if (!settings_.atlas.empty()) {
        files.push_back(underRoot(settings_.atlas + ".xml"));
        files.push_back(underRoot(settings_.atlas + ".png"));
    }
    if (!settings_.language.empty()) files.push_back(underRoot(settings_.language));
    return files;
}

std::map<fs::path, LayoutWatcher::Stamp> LayoutWatcher::stamps() const {
    std::map<fs::path, Stamp> result;
    for (const auto& file : watchedFiles()) {
        std::error_code error;
        Stamp stamp;
        stamp.time = fs::last_write_time(file, error);
        // The size is asked for only if the time was read, since a second call would overwrite the
        // first error. Keeping the size as well catches a save that leaves the time unchanged but
        // alters the length.
        if (!error) stamp.size = fs::file_size(file, error);
        result[file] = error ? Stamp{} : stamp;  // a missing file has a stamp of its own
    }
    return result;
}

void LayoutWatcher::poll() {
    if (session_) return;  // a build is under way; its end looks again
    auto now = stamps();
    // The maps are compared whole, paths included, so adding or removing an include counts as a
    // change even if no other file was touched.
    if (now == stamps_) return;
    // Recorded before building, so a document that fails is not tried again until one of its files
    // changes once more.
    stamps_ = std::move(now);
    platform::trace("[hx-layout] " + settings_.layout + " changed on disk; building it again");
    build();
}

void LayoutWatcher::build() {
    // Skins, includes and the atlas are read afresh, not from the loader's pool.
    halvern::net::StepLoader::resetShared();
    // Wraps whatever sink is current. This must not run while another build is under way, or the
    // wrapper would enclose the earlier wrapper.
    failures_ = std::make_shared<FailureLog>(platform::Log::sink());
    platform::Log::setSink(failures_);
    building_ = makeHost_();
    session_ = std::make_unique<PreviewSession>(settings_, building_);
    session_->start();
    // The session is polled from the watcher's own timer, so onFinished() can destroy it without
    // being inside one of the session's callbacks.
    finishTimer_ = platform::EventLoop::get().startTimer(kFinishCheckMs, 0, [this] {
        if (session_ && session_->finished()) onFinished();
    });
}

void LayoutWatcher::onFinished() {
    platform::EventLoop::get().cancel(finishTimer_);
    finishTimer_ = 0;
    platform::Log::setSink(failures_->next());
    // The result and the kept lines are copied out before the objects holding them are released.
    // session_ must be empty by the end of this function, because poll() returns at once while it
    // is set.
    const bool built = session_->built();
    const auto failures = failures_->lines();
    failures_.reset();
    session_.reset();
    if (built) {
        if (shown_) stage_.removeChild(*shown_);
        shown_ = std::move(building_);
        // Index 0 places the layout beneath anything else on the stage.
        stage_.addChildAt(shown_, 0);
        showMessage("");
        platform::trace("[hx-layout] built " + settings_.layout);
    } else {
        building_.reset();
        // The last failure line kept is the one shown; the general text serves when the log gave
        // none.
        showMessage(failures.empty() ? "[hx-layout] " + settings_.layout + " was not built" : failures.back());
        platform::trace("[hx-layout] " + settings_.layout + " was not built; the last good build stays");
    }
    // A file saved while the build ran is picked up now.
    if (stamps() != stamps_) poll();
}

void LayoutWatcher::showMessage(const std::string& text) {
    // Dropping the field as well as removing it makes message() return an empty string again.
    if (text.empty()) {
        if (messageField_) stage_.removeChild(*messageField_);
        messageField_.reset();
        return;
    }
    if (!messageField_) {
        messageField_ = std::make_shared<platform::TextField>();
        messageField_->setName("watchMessage");
        messageField_->setMultiline(true);
        messageField_->setWordWrap(true);
        messageField_->setBackground(true);
        messageField_->setBackgroundColor(0xFFF0F0);
        messageField_->setTextColor(0xB00000);
        messageField_->setX(10);
        messageField_->setY(10);
        // Leaves the same 10 pixels on the right as on the left: a stage 1280 wide gives a field
        // 1260 wide.
        messageField_->setWidth(stage_.stageWidth() - 20);
        messageField_->setFit(platform::TextFit::Left);  // as tall as the message
    }
    messageField_->setText(text);
    stage_.addChild(messageField_);  // on top of everything
}

std::string LayoutWatcher::message() const { return messageField_ ? messageField_->text() : std::string(); }

}  // namespace hx_layout
