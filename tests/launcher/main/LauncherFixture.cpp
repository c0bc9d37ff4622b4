#include "tests/launcher/main/LauncherFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "native_bridge/ZInstance.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/io/StandardFolders.h"
#include "platform/net/Browser.h"
#include "tests/launcher/support/LoopPump.h"

namespace launcher_tests {

void LauncherFixture::SetUp() {
    ManualClockTest::SetUp();
    stage_.emplace();
    platform::StandardFolders::setApplicationDirectory(app_.path());
    platform::StandardFolders::setDocumentsDirectory(docs_.path());
    // The command true does nothing and succeeds, so opening a page in a test starts no browser.
    platform::Browser::setOpenerCommand({"true"});
    // The answer is looked up at the time of the call, so a test can set it after SetUp. An empty
    // answer leaves the permission request without a report.
    fake_.onCall("Star_CheckPermission", [this](const platform::ExtensionArguments&) {
        if (!permissionAnswer_.empty()) fake_.report("Received_Permission_Status", permissionAnswer_);
        return platform::Value();
    });
}

void LauncherFixture::TearDown() {
    // A test that never called launch has no main_. Otherwise it is released and taken off the
    // stage while the stage still exists, which is why stage_ is reset near the end.
    if (main_) {
        main_->release();
        if (main_->parent()) main_->parent()->removeChild(*main_);
    }
    stage_->stage().removeChildren();
    main_.reset();
    native_bridge::ZInstance::releaseInstance();
    platform::Browser::setOpenerCommand({"xdg-open"});
    platform::StandardFolders::useDefaults();
    loop().advance(0);
    stage_.reset();
    ManualClockTest::TearDown();
}

// A module that cannot be opened comes back as empty bytes, without an error here.
platform::Bytes LauncherFixture::clientModule(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    return platform::Bytes(text.begin(), text.end());
}

std::string LauncherFixture::sign(const platform::Bytes& bytes, const std::string& name) const {
    return platform::ModuleSignature::sign(bytes, {name, 0}, keys_.privateKey);
}

std::string LauncherFixture::clientConf(const std::string& ver, const std::string& queryPath) const {
    // The query path is joined to the local server's address, so update queries of the installed
    // client stay on this machine.
    return "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>" + ver + "</ver><updateURL>" +
           server_.url(queryPath) + "</updateURL></config>";
}

void LauncherFixture::writePackaged(const std::string& ver) {
    // The public key belongs to the private key used by sign, which is what lets modules signed by
    // this fixture pass the check. Both hosts point at the local server.
    app().writeText("main.conf", "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>" + ver +
                                     "</ver><publicKey>" + keys_.publicKey + "</publicKey><downloadHost>" +
                                     server_.url("") + "</downloadHost><installerHost>" + server_.url("") +
                                     "</installerHost></config>");
}

void LauncherFixture::writeInstallArchive(const TestArchive::Entries& extra, const std::string& ver) {
    const platform::Bytes& module = module_;
    // A test can replace main.conf as a whole through installedConf_; ver then only reaches
    // mainlocal.conf, whose update address differs so that the two files can be told apart.
    TestArchive::Entries entries = {
        {"VEMO/", ""},
        {"VEMO/main.conf", installedConf_.empty() ? clientConf(ver) : installedConf_},
        {"VEMO/mainlocal.conf", clientConf(ver, "/backup/vado/")},
        {"VEMO/VEMO.wexa", std::string(module.begin(), module.end())},
        {"VEMO/VEMO.wexa.sig", sign(module)},
        {"VEMO/lessons/one.txt", "lesson one"},
    };
    entries.insert(entries.end(), extra.begin(), extra.end());
    app().writeFile("VEMO.zip", TestArchive::make(entries));
}

void LauncherFixture::standardApp() {
    writePackaged();
    writeInstallArchive();
    // This form of copy_file throws if the target exists, so standardApp can run only once per
    // test.
    std::filesystem::copy_file(UPGRADE_MODULE, app_.file("Upgrade.so"));
    // An empty data list means there are no updates, so a test that wants some must reply anew
    // before launch.
    replyUpdates(R"({"code":0,"data":[]})");
}

void LauncherFixture::replyUpdates(const std::string& json, const std::string& path) {
    server_.serve(path, json, "application/json");
}

void LauncherFixture::launch() {
    main_ = std::make_shared<launcher::Main>();
    // On the stage first, then started, so start already finds its parent in place.
    stage_->stage().addChild(main_);
    main_->start();
}

bool LauncherFixture::runUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
    return pumpUntil(done, timeoutMs);
}

// The condition is never true, so this takes the full 150 ms each time; prefer runUntil where
// there is something to wait for.
void LauncherFixture::settle() { pumpUntil([] { return false; }, 150); }

std::vector<std::pair<std::string, int>> LauncherFixture::toasts() const {
    std::vector<std::pair<std::string, int>> shown;
    for (const auto& call : fake_.calls()) {
        // Arguments are text first, then a whole number. A call with other types or too few
        // arguments makes std::get or at throw, which fails the test.
        if (call.function == "Star_Show_Toast")
            shown.emplace_back(std::get<std::string>(call.args.at(0)), std::get<std::int32_t>(call.args.at(1)));
    }
    return shown;
}

std::vector<std::string> LauncherFixture::statuses() {
    std::vector<std::string> lines;
    for (const auto& line : log().lines()) {
        // Keeps lines that start with the tag and cuts its 7 characters: "[Main] ready" becomes
        // "ready".
        if (line.rfind("[Main] ", 0) == 0) lines.push_back(line.substr(7));
    }
    return lines;
}

std::string LauncherFixture::shown() const {
    if (!main_) return {};
    // The loading screen takes precedence over the status label; with neither, or before launch,
    // the result is empty.
    if (const auto& screen = main_->loadingScreen()) return screen->get("TipsInfo").as<platform::TextField>()->text();
    return main_->statusLabel() ? main_->statusLabel()->text() : std::string();
}

}  // namespace launcher_tests
