// vemo: the application. Runs the launcher on a 1280 × 800 stage, which installs, updates
// and starts the main client module; the exit code is the one the application quits with.
#include <iostream>

#include "VemoOptions.h"
#include "launcher/Main.h"
#include "native_bridge/ZInstance.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/host/ExtensionContext.h"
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
    if (std::filesystem::is_directory(extensions)) platform::ExtensionContext::setExtensionFolder(extensions);
    if (const std::string permission = options.permission(); !permission.empty())
        platform::HostSettings::set(platform::HostSettings::kPermission, permission);
}

int run(const vemo::VemoOptions& options) {
    platform::ProgramRunner runner(options.common());
    setUpHost(options);
    platform::trace("[vemo] application directory " + platform::StandardFolders::applicationDirectory().nativePath() +
                    ", documents directory " + platform::StandardFolders::documentsDirectory().nativePath());
    const auto stage = std::make_shared<platform::Stage>(1280, 800);
    platform::WindowRequest request;
    request.headless = options.common().headless();
    request.title = "VEMO";
    const auto window = platform::WindowBackend::create(*stage, request);

    const auto launcher = std::make_shared<launcher::Main>();
    stage->addChild(launcher);
    launcher->start();
    const int code = runner.run(*window);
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
