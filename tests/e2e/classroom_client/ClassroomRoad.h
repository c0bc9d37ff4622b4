#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/Signature.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/TempDir.h"
#include "tests/launcher/support/TestArchive.h"

namespace classroom_road {

std::string readFile(const std::filesystem::path& path);

extern const std::vector<std::string> kAllPlugins;

// The application directory of a classroom device for vemo: the packaged main.conf with the
// given classroom settings (XML elements), an install archive carrying the classroom client,
// its screen files, the plug-ins (signed with `keys`, or not) and the piano's media, the
// loading screen and the device services. Updates are asked of `updateBase`.
void packageClassroomApp(const std::filesystem::path& app, const std::string& updateBase,
                         const platform::Signature::KeyPair& keys, const std::string& classroomSettings,
                         const std::vector<std::string>& signedPlugins = kAllPlugins);

// What a vemo run left behind: its exit code and its log.
struct VemoRun {
    int exitCode = -1;
    std::string log;
    bool logged(const std::string& fragment) const { return log.find(fragment) != std::string::npos; }
    // The fragments appear in the log in this order.
    bool loggedInOrder(const std::vector<std::string>& fragments) const;
};

// vemo on an application directory whose install archive carries the classroom client, its
// screen files and the plug-ins (signed or not), with an update service that has nothing
// new; an input script then drives the running client. Each device is an application
// directory of its own (appName_), with its documents, log and script beside it.
class ClassroomRoad : public ::testing::Test {
protected:
    void SetUp() override;

    std::filesystem::path app() const { return work_.path() / appName_; }
    void packageApp(const std::string& classroomSettings, const std::vector<std::string>& signedPlugins = kAllPlugins);
    // vemo on the current application directory, with its own documents, log and script.
    std::vector<std::string> vemoArguments(const std::string& script, const std::vector<std::string>& options = {});
    std::filesystem::path logFile() const { return work_.file(appName_ + ".log"); }
    VemoRun runVemo(const std::string& script, const std::vector<std::string>& options = {});
    // The classroom settings of a device on the broker at `address`.
    static std::string account(const std::string& address, const std::string& role, const std::string& user,
                               const std::string& password, const std::string& classroom = "demo");

    std::string appName_ = "app";
    platform::testing::TempDir work_;
    platform::testing::HttpTestServer server_;
    platform::Signature::KeyPair keys_ = platform::Signature::generateKeyPair();
};

// Waits in real time until the file holds the fragment.
bool waitForLog(const std::filesystem::path& log, const std::string& fragment, std::chrono::seconds limit);

}  // namespace classroom_road
