/*
 * Takes one demo from its command line to an exit code. runDemoProgram reads the options, sets up
 * the picture server, stage and layout host, then chooses between two ways to run. A batch run
 * goes through runBatch, which moves the clock on by computed amounts and writes its outputs;
 * otherwise a window opens and the runner takes over. In both, the layout session is started and
 * waited for before the demo is made, because the demo is handed the host that the session works
 * on.
 */
#include "DemoProgram.h"

#include <cmath>
#include <iostream>

#include "LayoutHost.h"
#include "PictureServer.h"
#include "PreviewSession.h"
#include "ScreenDemo.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/host/ProgramOptions.h"
#include "platform/host/ProgramRunner.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/host/WindowBackend.h"
#include "platform/io/StandardFolders.h"
#include "toolkit/bitmapui/HxImageBox.h"
#include "toolkit/net/StepLoader.h"

namespace media_tools {

namespace {

// Limit for a single wait. Reaching it does not end the run: a batch logs the fact and carries on,
// and a window opens its demo regardless.
constexpr std::int64_t kLoadTimeoutMs = 30'000;

platform::ProgramOptions declareOptions(const std::string& name) {
    platform::ProgramOptions options(name);
    options.addValueOption("--root", "DIR", "the example assets (atlas, layouts, media)");
    options.addValueOption("--frames", "N", "headless: frame ticks to run once the pictures are there (default 150)");
    options.addValueOption("--script", "FILE", "play a timed input script on the manual clock once built");
    return options;
}

using StartDemo = std::function<std::unique_ptr<ScreenDemo>()>;

int runBatch(const DemoProgram& program, platform::ProgramRunner& runner, platform::Stage& stage,
             hx_layout::PreviewSession& session, const StartDemo& startDemo,
             const std::optional<platform::InputScript>& script) {
    const std::string prefix = "[" + program.name + "] ";
    auto window = platform::WindowBackend::create(stage, true);
    platform::EventLoop& loop = platform::EventLoop::get();
    session.start();
    if (!loop.runUntil([&] { return session.finished(); }, kLoadTimeoutMs)) platform::trace(prefix + "the layout did not load");
    const auto demo = startDemo();
    // Besides the pictures, components that load their skins as files (selecters, tables)
    // must have them before the frames run.
    const auto loaded = [&] { return demo->ready() && halvern::net::StepLoader::isLoading(); };
    if (!loop.runUntil(loaded, kLoadTimeoutMs))
        platform::trace(prefix + "the pictures did not arrive");
    const auto& options = runner.options();
    const int frames = options.value("--frames") ? std::stoi(*options.value("--frames")) : 150;
    // Turns frames into clock time, rounded up so that the last frame is not cut off: at 30 frames
    // a second, 150 frames are 5000 ms and 100 frames are 3334 ms.
    loop.advance(static_cast<std::int64_t>(std::ceil(frames * 1000.0 / stage.frameRate())));
    platform::ScriptPlayer player(stage, program.name);
    if (script) {
        player.schedule(*script);
        // The script's end is a time on the loop's clock, which the frames have already moved on,
        // so only the remainder is run: an end of 8000 at clock 5000 advances 3000. A clock
        // already past the end gives 0.
        loop.advance(std::max<std::int64_t>(0, script->endMs() - loop.now()));
    }
    platform::trace(session.built() ? prefix + "built " + program.layout : prefix + program.layout + " was not built");
    // writeOutputs stands first so that the outputs are attempted even when the layout was not
    // built or the script failed. Pictures that never arrived do not change the exit code.
    return runner.writeOutputs(*window) && session.built() && !player.failed() ? 0 : 1;
}

}  // namespace

bool picturesArrived(const std::vector<std::shared_ptr<halvern::bitmapui::HxImageBox>>& boxes) {
    // An empty list counts as arrived, so a layout without picture boxes is never waited for.
    for (const auto& box : boxes)
        if (!box->hasLogoData()) return false;
    return true;
}

int runDemoProgram(const DemoProgram& program, int argc, char** argv) {
    platform::ProgramOptions options = declareOptions(program.name);
    options.parseOrExit(argc, argv);
    if (!options.value("--root")) {
        std::cerr << program.name << ": --root is required\n" << options.usage();
        return 2;
    }
    std::optional<platform::InputScript> script;
    try {
        if (const auto file = options.value("--script")) script = platform::InputScript::load(*file);
    } catch (const std::exception& e) {
        std::cerr << program.name << ": " << e.what() << "\n";
        return 2;
    }
    try {
        platform::ProgramRunner runner(options);
        const std::string root = *options.value("--root");
        platform::StandardFolders::setApplicationDirectory(root);
        // A screenshot or tree dump alone implies a batch run, but together with a run time it is
        // taken from a window. A script forces a batch run in either case.
        const bool batch = options.headless() || options.value("--script") ||
                           ((options.screenshotPath() || options.dumpTreePath()) && !options.runForMs());
        // Chosen before the stage, session and demo are made, so that all of them run on the same
        // clock from the start.
        if (batch) platform::EventLoop::get().useManualClock();

        // Declared ahead of the demo, which is handed a reference to it and is destroyed first.
        PictureServer server(std::filesystem::path(root) / "media");
        auto stage = std::make_shared<platform::Stage>(program.width, program.height);
        auto host = std::make_shared<hx_layout::LayoutHost>(program.width, program.height);
        for (const auto& name : program.fields) host->addField(name);
        stage->addChild(host);
        hx_layout::PreviewSession session({"ui/uiresource", program.language, program.layout}, host);
        const StartDemo startDemo = [&] {
            auto demo = program.makeDemo(*host, server);
            demo->start();
            return demo;
        };
        if (batch) return runBatch(program, runner, *stage, session, startDemo, script);

        platform::WindowRequest request;
        request.title = program.name;
        auto window = platform::WindowBackend::create(*stage, request);
        session.start();
        platform::EventLoop::get().runUntil([&] { return session.finished(); }, kLoadTimeoutMs);
        // Not used again, but it must live until run returns: destroying it would take the demo's
        // own state away while the window is still showing.
        const auto demo = startDemo();
        return runner.run(*window);
    } catch (const std::exception& e) {
        std::cerr << program.name << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace media_tools
