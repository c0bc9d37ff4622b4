// vemo: the application. Runs the launcher on a 1280 × 800 stage, which installs, updates
// and starts the main client module; the exit code is the one the application quits with.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "HandOffScript.h"
#include "VemoOptions.h"
#include "launcher/Main.h"
#include "native_bridge/ZInstance.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/host/NativeExtension.h"
#include "platform/host/HostSettings.h"
#include "platform/host/ProgramRunner.h"
#include "platform/host/WindowBackend.h"
#include "platform/io/StandardFolders.h"

namespace {

void setUpHost(const vemo::VemoOptions& options) {
    platform::StandardFolders::setApplicationDirectory(options.applicationDirectory());
    platform::StandardFolders::setDocumentsDirectory(options.documentsDirectory());
    // The device-services extension ships in the application directory.
    const auto extensions = options.applicationDirectory() / "extensions";
    if (std::filesystem::is_directory(extensions)) platform::NativeExtension::setExtensionFolder(extensions);
    if (const std::string permission = options.permission(); !permission.empty())
        platform::HostSettings::set(platform::HostSettings::kPermission, permission);
    // The client module reads these settings under the names of the packaged main.conf.
    if (const auto role = options.role()) platform::HostSettings::set("classroomRole", *role);
    if (const auto classroom = options.classroom()) platform::HostSettings::set("classroomName", *classroom);
}

// Without its folder or packaged main.conf the launcher could only wait: said now, so the
// user learns what is wrong instead of looking at a blank window.
void requireApplicationDirectory(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        throw platform::Error("the application directory " + folder.string() + " does not exist");
    if (!std::filesystem::is_regular_file(folder / "main.conf", error))
        throw platform::Error("the application directory " + folder.string() + " has no main.conf");
}

int run(const vemo::VemoOptions& options) {
    requireApplicationDirectory(options.applicationDirectory());
    // Read before anything runs, so that a bad script is a usage error.
    std::optional<platform::InputScript> script;
    if (const auto file = options.scriptFile()) script = platform::InputScript::load(*file);
    platform::ProgramRunner runner(options.common());
    setUpHost(options);
    platform::trace("[vemo] application directory " + platform::StandardFolders::applicationDirectory().nativePath() +
                    ", documents directory " + platform::StandardFolders::documentsDirectory().nativePath());
    const auto stage = std::make_shared<platform::Stage>(1280, 800);
    platform::WindowRequest request;
    request.headless = options.common().headless();
    request.title = "VEMO";
    if (const auto place = options.windowColumn()) {
        request.column = place->column;
        request.columns = place->columns;
    }
    const auto window = platform::WindowBackend::create(*stage, request);

    const auto launcher = std::make_shared<launcher::Main>();
    stage->addChild(launcher);
    launcher->start();
    std::unique_ptr<vemo::HandOffScript> player;
    if (script)
        player = std::make_unique<vemo::HandOffScript>(std::move(*script), *stage, *launcher,
                                                       !options.common().runForMs().has_value());
    int code = runner.run(*window);
    // A signal ends the lesson as the exit button would, wherever the script was.
    if (code == 0 && player && !runner.stopSignal() && (player->failed() || !player->started())) {
        if (!player->started()) platform::trace("[vemo] the client never started: the script was not played");
        code = 1;
    }
    player.reset();
    platform::trace("[vemo] exit code " + std::to_string(code));
    launcher->release();
    stage->removeChildren();
    native_bridge::ZInstance::releaseInstance();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    vemo::VemoOptions options;
    options.parseOrExit(argc, argv);
    try {
        return run(options);
    } catch (const platform::Error& e) {
        std::cerr << "vemo: " << e.what() << "\n";
        return 1;
    }
}
