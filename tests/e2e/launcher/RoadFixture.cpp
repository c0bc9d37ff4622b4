/*
 * Builds a small world for launcher tests in a work folder: a fresh key pair, a local update
 * server, an application folder and a documents folder. A test packages the application, publishes
 * versions or places files by hand, and then runs the launcher, which finds the server through the
 * addresses written into its configuration. The keys tie the parts together: modules and updates
 * are signed with the private key, and the packaged configuration carries the public one. The port
 * and keys stay the same for the whole test, so the server can be stopped and started again
 * between runs.
 */
#include "tests/e2e/launcher/RoadFixture.h"

#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/io/AtomicFile.h"
#include "platform/io/Json.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/LoopbackPort.h"

namespace launcher_tests {
namespace {

using namespace std::chrono_literals;
using platform::testing::freeLoopbackPort;
using platform::testing::waitUntilListening;

using platform::testing::readFile;

// Key files may end in a line break, which must not get into the configuration or the signing
// call: "abc\n" becomes "abc". Tabs and carriage returns are kept.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

// The keys come first, since packaging and publishing depend on them. If making them fails, SetUp
// returns before a server exists and the test body is skipped.
void RoadFixture::SetUp() {
    std::filesystem::create_directories(docs());
    std::filesystem::create_directories(app() / "extensions");
    privateKeyFile_ = work_.path() / "demo.key";
    ASSERT_EQ(runTool({SIGN_EXE, "keygen", (work_.path() / "demo.pub").string(), privateKeyFile_.string()}).exitCode, 0);
    publicKey_ = trimmed(readFile(work_.path() / "demo.pub"));
    privateKey_ = trimmed(readFile(privateKeyFile_));
    // Chosen once and kept, so a restarted server answers at the address already packaged.
    port_ = freeLoopbackPort();
    std::filesystem::create_directories(serverRoot());
    startServer();
}

void RoadFixture::TearDown() {
    // Empty when the test stopped the server itself or SetUp failed early.
    if (server_) {
        server_->signal(SIGTERM);
        EXPECT_EQ(server_->waitForExit(10s), 0);  // it stops cleanly on SIGTERM
    }
}

// Stop a running server first: the new process starts before server_ lets go of the old one, and
// both would want the same port. Returning only once the port is listening keeps the launcher from
// racing the server.
void RoadFixture::startServer(const std::vector<std::string>& options) {
    std::vector<std::string> argv{UPDATE_SERVER_EXE, "--root", serverRoot().string(), "--port", std::to_string(port_),
                                  "--log", (work_.path() / "server.log").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    server_ = std::make_unique<ChildProcess>(argv);
    ASSERT_TRUE(waitUntilListening(port_, 10s)) << server_->errors();
}

// Does nothing without a server. The exit code is not checked, as a killed server does not end
// with 0; the wait lets the process go before another one takes the port.
void RoadFixture::stopServer(int signal) {
    if (!server_) return;
    server_->signal(signal);
    server_->waitForExit(10s);
    server_.reset();
}

bool RoadFixture::serverLogged(const std::string& fragment, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Looks at least once, even with a limit of zero, and reads the whole log again each time.
    do {
        if (serverLog().find(fragment) != std::string::npos) return true;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

platform::Bytes RoadFixture::clientModule() {
    const std::string text = readFile(E2E_CLIENT_MODULE);
    return platform::Bytes(text.begin(), text.end());
}

std::string RoadFixture::sign(const platform::Bytes& bytes, const std::string& name) const {
    return platform::ModuleSignature::sign(bytes, {name, 0}, privateKey_);
}

// The values go in unescaped, so extra must be well-formed elements and a query address must not
// contain a bare ampersand.
std::string RoadFixture::clientConf(const std::string& ver, const std::string& queryUrl, const std::string& extra) const {
    return "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>" + ver + "</ver><updateURL>" + queryUrl +
           "</updateURL>" + extra + "</config>";
}

// The two configurations differ only in the query address, the second one using the server's
// backup path. Without the module, its signature is left out too.
TestArchive::Entries RoadFixture::clientArchive(const std::string& ver, const std::string& extra, bool withModule) const {
    TestArchive::Entries entries = {{"VEMO/", ""},
                                    {"VEMO/main.conf", clientConf(ver, base() + "/vado/", extra)},
                                    {"VEMO/mainlocal.conf", clientConf(ver, base() + "/backup/vado/", extra)},
                                    {"VEMO/lessons/one.txt", "lesson one"}};
    if (withModule) {
        const auto module = clientModule();
        entries.emplace_back("VEMO/VEMO.wexa", std::string(module.begin(), module.end()));
        entries.emplace_back("VEMO/VEMO.wexa.sig", sign(module));
    }
    return entries;
}

// Two versions are involved: packagedVer goes into the application's own configuration, while the
// archive carries the one given to clientArchive. Both hosts point to the local server. Existing
// files are overwritten, so a test can package again.
void RoadFixture::packageApp(const TestArchive::Entries& archive, const std::string& packagedVer) {
    platform::AtomicFile::write(app() / "main.conf",
                                "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>" + packagedVer +
                                    "</ver><publicKey>" + publicKey_ + "</publicKey><downloadHost>" + base() +
                                    "</downloadHost><installerHost>" + base() + "</installerHost></config>");
    platform::AtomicFile::write(app() / "VEMO.zip", TestArchive::make(archive));
    std::filesystem::copy_file(UPGRADE_MODULE, app() / "Upgrade.so", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(ZDEV_EXTENSION, app() / "extensions" / "com.yoln.ZDev.so",
                               std::filesystem::copy_options::overwrite_existing);
}

void RoadFixture::publish(int version, const std::vector<std::pair<std::string, std::string>>& files,
                          const std::vector<std::string>& options) {
    std::vector<std::string> argv = {PUBLISH_EXE, "--root", serverRoot().string(), "--appid", "12", "--ver",
                                     std::to_string(version), "--key", privateKeyFile_.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    const auto content = work_.path() / ("content" + std::to_string(version));
    for (const auto& [name, text] : files) {
        const auto path = content / name;
        platform::AtomicFile::write(path, text);
        argv.push_back(name + "=" + path.string());
    }
    const auto published = runTool(argv);
    // A failure leaves only this method; the calling test goes on.
    ASSERT_EQ(published.exitCode, 0) << published.output << published.errors;
}

// Published as a download instead of a version, under the name VEMO.so although the local file is
// VEMO.wexa.
void RoadFixture::placeRepairDownload() {
    const auto module = work_.path() / "repair" / "VEMO.wexa";
    platform::AtomicFile::write(module, clientModule());
    ASSERT_EQ(runTool({PUBLISH_EXE, "--root", serverRoot().string(), "--download", "--key", privateKeyFile_.string(),
                       "VEMO.so=" + module.string()})
                  .exitCode,
              0);
}

// Bypasses the publishing tool, so a test can serve bytes that were not signed or listed by it.
void RoadFixture::placeServerFile(const std::string& relative, const platform::Bytes& bytes) {
    platform::AtomicFile::write(serverRoot() / relative, bytes);
}

RoadFixture::Run RoadFixture::runVemo(std::int64_t runForMs, bool quitAfterHandOff, const std::vector<std::string>& env) {
    Started started = startVemo(runForMs, quitAfterHandOff, env);
    return finish(started);
}

RoadFixture::Started RoadFixture::startVemo(std::int64_t runForMs, bool quitAfterHandOff,
                                            const std::vector<std::string>& env) {
    // The file is not removed here, so it also applies to later runs in the same test.
    if (quitAfterHandOff) platform::AtomicFile::write(docs() / "quit-after-handoff", std::string_view("yes"));
    // A new log for each run, vemo-1.log and then vemo-2.log, so one run's messages cannot satisfy
    // a check on another.
    const auto log = work_.path() / ("vemo-" + std::to_string(++runs_) + ".log");
    auto vemo = std::make_unique<ChildProcess>(
        std::vector<std::string>{VEMO_EXE, "--app-dir", app().string(), "--docs-dir", docs().string(), "--headless",
                                 "--run-for", std::to_string(runForMs), "--log", log.string()},
        ChildProcess::Options{.environment = env});
    // Returns while the launcher is still running, which lets a test act on the server before
    // calling finish().
    return Started{std::move(vemo), log, runForMs};
}

RoadFixture::Run RoadFixture::finish(Started& started) {
    Run run;
    // Allows a minute beyond the run time for starting and stopping: a run of 20,000 ms is given
    // 80 seconds.
    run.exitCode = started.vemo->waitForExit(std::chrono::milliseconds(started.runForMs + 60'000));
    // Joined, so a check finds a message whether it went to the log file or to the console.
    run.log = readFile(started.log) + started.vemo->output() + started.vemo->errors();
    return run;
}

platform::Value RoadFixture::handoff() const {
    const auto path = docs() / "handoff.json";
    // A null value means no client has handed over yet; a record stays until it is overwritten or
    // removed.
    if (!std::filesystem::exists(path)) return {};
    return platform::Json::parse(readFile(path));
}

std::string RoadFixture::serverLog() const { return readFile(work_.path() / "server.log"); }

std::string RoadFixture::readDoc(const std::string& relative) const { return readFile(docs() / relative); }

RoadFixture::ChildProcess::Result RoadFixture::runTool(const std::vector<std::string>& argv) {
    return ChildProcess::run(argv);
}

}  // namespace launcher_tests
