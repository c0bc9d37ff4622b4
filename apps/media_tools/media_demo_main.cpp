// hx-media: the media screen (layouts/media.xml) with pictures served over HTTP from a
// local server, a score counting up and a character turning through the eight directions.
// In a window it runs until closed (or --run-for); headless it runs on the manual clock
// for --frames ticks (or the --script) once the pictures have arrived, then writes the
// screenshot and the tree dump.
#include <cmath>
#include <iostream>

#include "LayoutHost.h"
#include "MediaDemo.h"
#include "PictureServer.h"
#include "PreviewSession.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/host/ProgramOptions.h"
#include "platform/host/ProgramRunner.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/host/WindowBackend.h"
#include "platform/io/StandardFolders.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr std::int64_t kLoadTimeoutMs = 30'000;

platform::ProgramOptions declareOptions() {
    platform::ProgramOptions options("hx-media");
    options.addValueOption("--root", "DIR", "the example assets (atlas, layouts, media)");
    options.addValueOption("--frames", "N", "headless: frame ticks to run once the pictures are there (default 150)");
    options.addValueOption("--script", "FILE", "play a timed input script on the manual clock once built");
    return options;
}

int runBatch(platform::ProgramRunner& runner, platform::Stage& stage, hx_layout::PreviewSession& session,
             const std::function<std::unique_ptr<media_tools::MediaDemo>()>& startDemo,
             const std::optional<platform::InputScript>& script) {
    auto window = platform::WindowBackend::create(stage, true);
    platform::EventLoop& loop = platform::EventLoop::get();
    session.start();
    if (!loop.runUntil([&] { return session.finished(); }, kLoadTimeoutMs)) platform::trace("[hx-media] the layout did not load");
    const auto demo = startDemo();
    if (!loop.runUntil([&] { return demo->picturesArrived(); }, kLoadTimeoutMs))
        platform::trace("[hx-media] the pictures did not arrive");
    const auto& options = runner.options();
    const int frames = options.value("--frames") ? std::stoi(*options.value("--frames")) : 150;
    loop.advance(static_cast<std::int64_t>(std::ceil(frames * 1000.0 / stage.frameRate())));
    platform::ScriptPlayer player(stage, "hx-media");
    if (script) {
        player.schedule(*script);
        loop.advance(std::max<std::int64_t>(0, script->endMs() - loop.now()));
    }
    platform::trace(session.built() ? "[hx-media] built layouts/media.xml" : "[hx-media] layouts/media.xml was not built");
    return runner.writeOutputs(*window) && session.built() && !player.failed() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    platform::ProgramOptions options = declareOptions();
    options.parseOrExit(argc, argv);
    if (!options.value("--root")) {
        std::cerr << "hx-media: --root is required\n" << options.usage();
        return 2;
    }
    std::optional<platform::InputScript> script;
    try {
        if (const auto file = options.value("--script")) script = platform::InputScript::load(*file);
    } catch (const std::exception& e) {
        std::cerr << "hx-media: " << e.what() << "\n";
        return 2;
    }
    try {
        platform::ProgramRunner runner(options);
        const std::string root = *options.value("--root");
        platform::StandardFolders::setApplicationDirectory(root);
        const bool batch = options.headless() || options.value("--script") ||
                           ((options.screenshotPath() || options.dumpTreePath()) && !options.runForMs());
        if (batch) platform::EventLoop::get().useManualClock();

        media_tools::PictureServer server(std::filesystem::path(root) / "media");
        auto stage = std::make_shared<platform::Stage>(kWidth, kHeight);
        auto host = std::make_shared<hx_layout::LayoutHost>(kWidth, kHeight);
        for (const auto& name : media_tools::MediaDemo::fields()) host->addField(name);
        stage->addChild(host);
        hx_layout::PreviewSession session({"ui/uiresource", "", "layouts/media.xml"}, host);
        const auto startDemo = [&] {
            auto demo = std::make_unique<media_tools::MediaDemo>(*host, server);
            demo->start();
            return demo;
        };
        if (batch) return runBatch(runner, *stage, session, startDemo, script);

        platform::WindowRequest request;
        request.title = "hx-media";
        auto window = platform::WindowBackend::create(*stage, request);
        std::unique_ptr<media_tools::MediaDemo> demo;
        session.start();
        platform::EventLoop::get().runUntil([&] { return session.finished(); }, kLoadTimeoutMs);
        demo = startDemo();
        return runner.run(*window);
    } catch (const std::exception& e) {
        std::cerr << "hx-media: " << e.what() << "\n";
        return 1;
    }
}
