#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/Main.h"
#include "platform/io/Directory.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"
#include "platform/testing/FakeExtension.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"
#include "tests/launcher/support/TestArchive.h"

namespace launcher_tests {

// A launcher on a headless stage with an application directory (packaged main.conf with a
// fresh trusted key, the install archive holding a recording client module, Upgrade.so),
// an empty documents directory, a fake device-services extension that grants the
// permission, and an update service on loopback.
class LauncherFixture : public platform::testing::ManualClockTest {
public:
    void SetUp() override;
    void TearDown() override;

    platform::Directory app() const { return platform::Directory::writable(app_.path()); }
    platform::Directory docs() const { return platform::Directory::writable(docs_.path()); }

    static platform::Bytes clientModule(const char* file = TEST_CLIENT_MODULE);
    // A module signature by the test key, for the module of that name (the client module's by default).
    std::string sign(const platform::Bytes& bytes, const std::string& name = "VEMO") const;
    // The client's main.conf as installed: ver and the path of its update service.
    std::string clientConf(const std::string& ver, const std::string& queryPath = "/vado/") const;
    void writePackaged(const std::string& ver = "1025");
    // The standard entries of the install archive, with `extra` appended.
    void writeInstallArchive(const TestArchive::Entries& extra = {}, const std::string& ver = "1025");
    void standardApp();
    void replyUpdates(const std::string& json, const std::string& path = "/vado/");

    void launch();
    bool runUntil(const std::function<bool()>& done, std::int64_t timeoutMs = 10'000);
    // Let the loop settle for a short while of real time (for "nothing more happens").
    void settle();
    bool handedOff() const { return main_ && main_->mainRoot() != nullptr; }
    bool logged(const std::string& fragment) { return log().contains(fragment); }
    std::vector<std::pair<std::string, int>> toasts() const;
    std::vector<std::string> statuses();
    // The status line on the screen: the loading screen's TipsInfo while it is there,
    // otherwise the launcher's own label.
    std::string shown() const;

    platform::testing::FakeExtension fake_{"com.yoln.ZDev"};
    platform::testing::TempDir app_, docs_;
    platform::testing::HttpTestServer server_;
    platform::Signature::KeyPair keys_ = platform::Signature::generateKeyPair();
    std::optional<platform::testing::HeadlessStage> stage_;
    std::shared_ptr<launcher::Main> main_;
    std::string permissionAnswer_ = "granted";
    platform::Bytes module_ = clientModule();  // the main module the install archive carries
    std::string installedConf_;                 // its main.conf when not the standard one
};

}  // namespace launcher_tests
