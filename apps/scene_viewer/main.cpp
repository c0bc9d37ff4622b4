// scene_viewer: shows what the runtime draws, in a window or headless.
#include <iostream>

#include "Scene.h"
#include "TextSamples.h"
#include "platform/core/Error.h"
#include "platform/display/Stage.h"
#include "platform/host/ProgramOptions.h"
#include "platform/host/ProgramRunner.h"
#include "platform/host/WindowBackend.h"

namespace {

// Headless and without --run-for: long enough for the animations to have moved.
constexpr std::int64_t kHeadlessRunMs = 1000;

}  // namespace

int main(int argc, char** argv) {
    platform::ProgramOptions options("scene_viewer");
    options.parseOrExit(argc, argv);
    try {
        platform::ProgramRunner runner(options);
        platform::Stage stage(scene_viewer::Scene::kWidth, scene_viewer::Scene::kHeight);
        scene_viewer::Scene::build(stage);
        scene_viewer::addTextSamples(stage);
        platform::WindowRequest request;
        request.headless = options.headless();
        request.title = "Scene viewer";
        auto window = platform::WindowBackend::create(stage, request);
        return runner.run(*window, kHeadlessRunMs);
    } catch (const platform::Error& e) {
        std::cerr << "scene_viewer: " << e.what() << "\n";
        return 1;
    }
}
