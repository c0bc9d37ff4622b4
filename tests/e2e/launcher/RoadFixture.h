#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Value.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/TempDir.h"
#include "tests/launcher/support/TestArchive.h"

namespace launcher_tests {

// A workspace for one launcher road: a demo key pair made by vemo-sign, an application
// directory, an empty documents directory, and vemo-update-server on a free loopback port
// serving a root that vemo-publish fills.
class RoadFixture : public ::testing::Test {
protected:
    struct Run {
        std::optional<int> exitCode;
        std::string log;
        bool logged(const std::string& fragment) const { return log.find(fragment) != std::string::npos; }
    };

    void SetUp() override;
    void TearDown() override;

    std::filesystem::path app() const { return work_.path() / "app"; }
    std::filesystem::path docs() const { return work_.path() / "docs"; }
    std::filesystem::path serverRoot() const { return work_.path() / "server"; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    static platform::Bytes clientModule();
    // A module signature by the demo key, for the module of that name (the client module's by default).
    std::string sign(const platform::Bytes& bytes, const std::string& name = "VEMO") const;
    std::string clientConf(const std::string& ver, const std::string& queryUrl, const std::string& extra = {}) const;
    // The install archive: the client's main.conf and mainlocal.conf, a lesson file and,
    // unless left out, the signed client module.
    TestArchive::Entries clientArchive(const std::string& ver = "1025", const std::string& extra = {},
                                       bool withModule = true) const;
    void packageApp(const TestArchive::Entries& archive, const std::string& packagedVer = "1025");

    // Runs vemo-publish for appid 12 with the files given as (documents-relative name, content).
    void publish(int version, const std::vector<std::pair<std::string, std::string>>& files,
                 const std::vector<std::string>& options = {});
    void placeRepairDownload();
    // Writes a file straight into the server's root (an archive no honest tool would make).
    void placeServerFile(const std::string& relative, const platform::Bytes& bytes);

    // Runs vemo headless on the workspace; quitAfterHandOff lets the client announce "exit".
    Run runVemo(std::int64_t runForMs, bool quitAfterHandOff = true, const std::vector<std::string>& env = {});
    // The same in two halves, so that a test can act on the server while vemo runs.
    struct Started {
        std::unique_ptr<platform::testing::ChildProcess> vemo;
        std::filesystem::path log;
        std::int64_t runForMs;
    };
    Started startVemo(std::int64_t runForMs, bool quitAfterHandOff = true, const std::vector<std::string>& env = {});
    Run finish(Started& started);

    // Starts vemo-update-server on the workspace's port with extra options; stops it with a signal.
    void startServer(const std::vector<std::string>& options = {});
    void stopServer(int signal);
    // Waits (polling) until the server's request log holds the fragment.
    bool serverLogged(const std::string& fragment, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    // The bridge the client module received (null before a hand-off).
    platform::Value handoff() const;
    std::string serverLog() const;
    std::string readDoc(const std::string& relative) const;
    bool docExists(const std::string& relative) const { return std::filesystem::exists(docs() / relative); }

private:
    using ChildProcess = platform::testing::ChildProcess;

    ChildProcess::Result runTool(const std::vector<std::string>& argv);

    platform::testing::TempDir work_;
    std::filesystem::path privateKeyFile_;
    std::string privateKey_;
    std::string publicKey_;
    int port_ = 0;
    int runs_ = 0;
    std::unique_ptr<ChildProcess> server_;
};

}  // namespace launcher_tests
