/*
 * Takes a configured run from loading to exit code. The constructor settles the clock, the preset
 * member, the view and the window, in that order, as each step relies on the one before. run then
 * binds and schedules the script, drives the event loop, and writes the requested files from the
 * view's final state. A script without the real-clock option advances manual time in one call;
 * other runs go through the loop until a timer, a signal or something else ends it.
 */
#include "PluginHost.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "PairView.h"
#include "PluginCopy.h"
#include "SingleView.h"
#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/StopSignals.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/host/WindowBackend.h"

namespace plugin_host {
namespace {

// A window larger than this is shown scaled down (the pair view is two plug-ins wide).
constexpr double kMaxWindowWidth = 1600;
constexpr double kMaxWindowHeight = 900;

}  // namespace

PluginHost::PluginHost(const platform::ProgramOptions& options, HostConfig config, std::optional<platform::InputScript> script)
    : options_(options), config_(std::move(config)), script_(std::move(script)) {
    // Before anything is scheduled: switching clocks drops what was.
    if (script_ && !config_.realClock) platform::EventLoop::get().useManualClock();
    // Has to precede the view, whose copies read the presets while they are being constructed.
    if (config_.member) PluginCopy::presetMember(config_.member->first, config_.member->second);
    if (config_.pair)
        view_ = std::make_unique<PairView>(config_.pluginFile, config_.width, config_.height, config_.relayMs);
    else
        view_ = std::make_unique<SingleView>(config_.pluginFile, config_.role, config_.width, config_.height);
    // The window's size comes from the view's stage, which has its final starting size only once
    // the plug-ins are loaded.
    openWindow();
}

PluginHost::~PluginHost() = default;

void PluginHost::openWindow() {
    const platform::Stage& stage = view_->stage();
    // The 1.0 keeps small stages from being enlarged, and using one factor keeps the proportions.
    // A stage of 2008x700 gives about 0.797, hence a window of 1600x558.
    const double scale = std::min({1.0, kMaxWindowWidth / stage.stageWidth(), kMaxWindowHeight / stage.stageHeight()});
    platform::WindowRequest request;
    request.headless = options_.headless();
    request.title = "plugin-host: " + config_.pluginFile + (config_.pair ? " (teacher | student)" : "");
    request.width = static_cast<int>(std::lround(stage.stageWidth() * scale));
    request.height = static_cast<int>(std::lround(stage.stageHeight() * scale));
    window_ = platform::WindowBackend::create(view_->stage(), request);
    // Without a window nobody watches the frames, so they are not kept current at each tick.
    if (!window_->headless()) view_->followFrames();
}

int PluginHost::run() {
    // Local to run, yet alive until the loop has finished, which the commands scheduled through it
    // depend on.
    platform::ScriptPlayer player(view_->stage(), "plugin-host");
    HostScript::bind(player, *view_, std::cout);
    if (script_) player.schedule(*script_);
    runLoop();
    const bool written = writeOutputs();
    const int exitCode = platform::EventLoop::get().exitCode();
    // A non-zero code from the loop is passed on unchanged; a failed output or script player turns
    // only a zero into 1.
    return exitCode == 0 && (!written || player.failed()) ? 1 : exitCode;
}

void PluginHost::runLoop() {
    platform::EventLoop& loop = platform::EventLoop::get();
    if (script_ && !config_.realClock) {
        // The longer of the two times wins: a script ending at 1500 ms with a run time of 1000
        // advances 1500, and with 3000 it advances 3000. No stop timer or signal handler is set up
        // on this path.
        loop.advance(std::max(script_->endMs(), options_.runForMs().value_or(0)));
        return;
    }
    std::optional<std::int64_t> runFor = options_.runForMs();
    // A script on the real clock ends as it would on the manual one: at its last command.
    if (script_) runFor = std::max(script_->endMs(), runFor.value_or(0));
    // Applies only when neither a script nor an option gave a limit. With a window in that case
    // runFor stays empty, and no stop timer is set.
    if (!runFor && window_->headless()) runFor = kHeadlessRunMs;
    platform::TimerId stop = 0;
    if (runFor) stop = loop.setTimeout(*runFor, [&loop] { loop.quit(0); });
    // Kept in a named local so that the handler stays installed while the loop runs; it asks the
    // loop to quit, so outputs are still written after a signal.
    const platform::StopSignals signals([&loop](int signal) {
        platform::trace("[plugin-host] " + platform::StopSignals::name(signal) + ": stopping");
        loop.quit(0);
    });
    loop.run();
    // The loop may have ended before the time limit; the pending timer must not stay behind to
    // quit a later run of the same loop.
    loop.cancel(stop);
}

bool PluginHost::writeOutputs() {
    bool ok = true;
    // A path that was not asked for counts as success. Errors are caught per output, so a failed
    // screenshot does not keep the tree dump from being written; the failure goes to the log and
    // to standard error, and makes the result false.
    const auto write = [&ok](const char* what, const std::optional<std::string>& path, auto&& writer) {
        if (!path) return;
        try {
            writer(*path);
        } catch (const platform::Error& e) {
            platform::trace(std::string("[plugin-host] ") + what + " not written: " + e.what());
            std::cerr << "plugin-host: " << what << " not written: " << e.what() << "\n";
            ok = false;
        }
    };
    write("screenshot", options_.screenshotPath(), [this](const std::string& p) { view_->writeScreenshot(p); });
    write("tree dump", options_.dumpTreePath(), [this](const std::string& p) { view_->writeDump(p); });
    return ok;
}

}  // namespace plugin_host
