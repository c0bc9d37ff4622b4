// hx-layout: the layout previewer and checker. Builds a layout document with an atlas and a
// language file into a 1280x800 host container, then either shows it in a window, or runs
// frame ticks on the manual clock, plays a timed input script (--script) and writes the
// exports, the tree dump and a screenshot.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "LayoutExport.h"
#include "LayoutHost.h"
#include "LayoutWatcher.h"
#include "LoggingEditor.h"
#include "PreviewSession.h"
#include "ScriptCaller.h"
#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/host/ProgramOptions.h"
#include "platform/host/ProgramRunner.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/host/WindowBackend.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/StandardFolders.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/NSEditor.h"
#include "toolkit/net/StepLoader.h"

namespace {

// The stage and each host made in main share this size, so a host covers the stage exactly.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
// Loading the files of one preview never takes longer on a working machine.
constexpr std::int64_t kLoadTimeoutMs = 30'000;
// An hour of frames at 30 a second: more is a mistyped number, not a preview.
constexpr std::int64_t kMostFrames = 108'000;

// Empty parts are dropped, so "a,,b," gives a and b, and an absent option gives an empty list.
// Spaces are kept as part of a name.
std::vector<std::string> commaList(const std::optional<std::string>& text) {
    std::vector<std::string> names;
    if (!text) return names;
    std::stringstream in(*text);
    std::string name;
    while (std::getline(in, name, ','))
        if (!name.empty()) names.push_back(name);
    return names;
}

platform::ProgramOptions declareOptions() {
    platform::ProgramOptions options("hx-layout");
    options.addValueOption("--root", "DIR", "folder the layout, atlas and language paths are relative to");
    options.addValueOption("--atlas", "SRC", "atlas to load first (SRC.xml and SRC.png)");
    options.addValueOption("--lang", "FILE", "language file for translation IDs");
    options.addValueOption("--layout", "FILE", "layout document to build");
    options.addValueOption("--fields", "NAME,...", "fields of the host container that named components fill");
    options.addValueOption("--handlers", "NAME,...", "handler members of the host container (they log when called)");
    options.addFlag("--editor", "register a layout editor that logs the components handed to it");
    options.addNumberOption("--frames", "N", "frame ticks to run on the manual clock before writing (default 0)", 0,
                            kMostFrames);
    options.addValueOption("--export-xml", "FILE", "write the components as layout text");
    options.addValueOption("--export-json", "FILE", "write the components as a JSON array");
    options.addValueOption("--script", "FILE", "play a timed input script on the manual clock once built");
    options.addFlag("--watch", "build the document again whenever its files change, in the same window");
    return options;
}

// Outputs are written from the manual clock, unless a window is asked to run for a while
// (--run-for) and then show what it has on screen.
bool runsBatch(const platform::ProgramOptions& o) {
    // These options select batch mode even if a run time is given. A screenshot or tree dump alone
    // does so only without one.
    if (o.headless() || o.value("--export-xml") || o.value("--export-json") || o.value("--script")) return true;
    return (o.screenshotPath() || o.dumpTreePath()) && !o.runForMs();
}

// Batch mode: everything on the manual clock, then the outputs.
int runBatch(platform::ProgramRunner& runner, const std::shared_ptr<platform::Stage>& stage,
             hx_layout::PreviewSession& session, const hx_layout::LayoutHost& host, const std::string& layout,
             const std::optional<platform::InputScript>& script) {
    const auto& options = runner.options();
    auto window = platform::WindowBackend::create(*stage, true);
    platform::EventLoop& loop = platform::EventLoop::get();
    // The manual clock moves only when this function drives the loop, so the steps below run
    // strictly in turn: load, frames, script, outputs. A timeout is logged and does not end the
    // run; the outputs are still written, and an unbuilt layout shows up in the exit code.
    session.start();
    if (!loop.runUntil([&] { return session.finished(); }, kLoadTimeoutMs))
        platform::trace("[hx-layout] " + layout + " did not finish loading");
    // Components that load their skins as files (selecters, tables) ask for them while the
    // document is built; they arrive before the frames run.
    loop.runUntil([] { return halvern::net::StepLoader::isLoading(); }, kLoadTimeoutMs);
    const std::int64_t frames = options.number("--frames").value_or(0);
    // Converts frames to milliseconds, rounding up so that the last frame's time is reached. At 30
    // frames a second, 3 frames are 100 ms, while 1 frame is 33.3 ms and advances the clock by 34.
    if (frames > 0) loop.advance(static_cast<std::int64_t>(std::ceil(frames * 1000.0 / stage->frameRate())));
    platform::ScriptPlayer player(*stage, "hx-layout");
    if (script) {
        player.schedule(*script);
        // Loading and frames have already used up part of the clock, so only the remainder is
        // advanced: with an end at 5000 ms and the clock at 1200, that is 3800 ms. An end already
        // passed gives 0 rather than a negative step.
        loop.advance(std::max<std::int64_t>(0, script->endMs() - loop.now()));
    }

    bool ok = session.built();
    platform::trace(ok ? "[hx-layout] built " + layout + ": " + std::to_string(hx_layout::LayoutExport::componentCount(host)) +
                             " components"
                       : "[hx-layout] " + layout + " was not built");
    // The exports are written even when the layout was not built, holding whatever components
    // reached the host. An exception here is reported and spoils the exit code, but does not
    // prevent the outputs written below.
    try {
        if (const auto path = options.value("--export-xml"))
            platform::AtomicFile::write(*path, hx_layout::LayoutExport::xml(host, session.documentNamespace()));
        if (const auto path = options.value("--export-json"))
            platform::AtomicFile::write(*path, hx_layout::LayoutExport::json(host));
    } catch (const std::exception& e) {
        std::cerr << "hx-layout: " << e.what() << "\n";
        ok = false;
    }
    // writeOutputs() stands first in the condition so that it runs whatever ok holds. The result
    // is 0 only if the outputs were written, the layout was built, the exports succeeded and the
    // script player reports no failure.
    return runner.writeOutputs(*window) && ok && !player.failed() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ProgramOptions options = declareOptions();
    options.parseOrExit(argc, argv);
    // The checks made here in main return 2 for bad arguments, while a failure during the run
    // returns 1, so a calling script can tell them apart.
    if (!options.value("--root") || !options.value("--layout")) {
        std::cerr << "hx-layout: --root and --layout are required\n" << options.usage();
        return 2;
    }
    // With the error_code overload an unreadable path does not throw; it simply counts as not
    // being a folder.
    if (std::error_code ignored; !std::filesystem::is_directory(*options.value("--root"), ignored)) {
        std::cerr << "hx-layout: --root " << *options.value("--root") << " is not a folder\n";
        return 2;
    }
    std::optional<platform::InputScript> script;
    try {
        // Loaded before anything is set up, so an unreadable script ends the program as a bad
        // argument instead of after a full build.
        if (const auto file = options.value("--script")) script = platform::InputScript::load(*file);
    } catch (const std::exception& e) {
        std::cerr << "hx-layout: " << e.what() << "\n";
        return 2;
    }
    try {
        platform::ProgramRunner runner(options);
        // The layout, atlas and language paths are resolved against this directory, so it has to
        // be set before a session or watcher starts.
        platform::StandardFolders::setApplicationDirectory(*options.value("--root"));
        const bool watch = options.flag("--watch");
        // --watch takes precedence over the options that would otherwise select batch mode.
        const bool batch = !watch && runsBatch(options);
        // The clock is chosen before the stage, session and window exist, so that none of them
        // starts out on the real one.
        if (batch) platform::EventLoop::get().useManualClock();

        auto stage = std::make_shared<platform::Stage>(kWidth, kHeight);
        // The watcher calls this for each build, so every fresh host gets the same fields and
        // handlers. It refers to options, which lives until main returns.
        const auto makeHost = [&options] {
            auto host = std::make_shared<hx_layout::LayoutHost>(kWidth, kHeight);
            for (const auto& name : commaList(options.value("--fields"))) host->addField(name);
            for (const auto& name : commaList(options.value("--handlers"))) host->addHandler(name);
            return host;
        };
        // Scripts of clicked components are logged.
        halvern::bitmapui::HxComponent::setCmdCaller(std::make_shared<hx_layout::ScriptCaller>());
        // Registered before any layout is built, because components are handed over while the
        // reader works.
        if (options.flag("--editor")) halvern::bitmapui::NSEditor::setEditor(std::make_shared<hx_layout::LoggingEditor>());

        const std::string layout = *options.value("--layout");
        const hx_layout::PreviewSession::Settings settings{options.value("--atlas").value_or(""),
                                                           options.value("--lang").value_or(""), layout};
        platform::WindowRequest request;
        request.title = "hx-layout " + layout;
        request.headless = options.headless();
        // Here the stage starts empty, since the watcher makes the hosts and adds them itself. It
        // is declared after the window and so destroyed before it, while the stage it refers to is
        // still alive.
        if (watch) {
            auto window = platform::WindowBackend::create(*stage, request);
            hx_layout::LayoutWatcher watcher(*stage, settings, makeHost);
            watcher.start();
            return runner.run(*window);
        }
        const auto host = makeHost();
        // Unlike in watch mode, the host is on the stage before it is filled, so a partly built
        // layout is visible too.
        stage->addChild(host);
        hx_layout::PreviewSession session(settings, host);
        if (batch) return runBatch(runner, stage, session, *host, layout, script);

        auto window = platform::WindowBackend::create(*stage, request);
        // This only sets the loading going; the steps proceed inside run(), during which session
        // and host must stay alive as locals of main.
        session.start();
        return runner.run(*window);
    } catch (const std::exception& e) {
        std::cerr << "hx-layout: " << e.what() << "\n";
        return 1;
    }
}
