/*
 * Installs the application into a folder of its own, runs it as a child process under a timed
 * script, and follows it through the files it writes there. The constructor packages the app with
 * its classroom settings, and start() writes the script and launches the process. From then on
 * log() and pluginArea() read the current files afresh at each call, so callers poll them.
 * Stopping keeps the process object, so its output can still be read afterwards.
 */
#include "tests/e2e/classroom_brokers/ClassroomDevice.h"

#include <csignal>
#include <thread>

#include "platform/testing/FileContent.h"
#include "tests/e2e/classroom_client/ClassroomRoad.h"

namespace classroom_e2e {
namespace {

using platform::testing::readFile;

// classroomBroker: the addresses, tried in turn.
std::string brokerList(const std::vector<std::string>& addresses) {
    std::string list;
    for (const auto& address : addresses) list += (list.empty() ? "" : " ") + address;
    return list;
}

// The subtree of the first display object of that name, depth first.
std::optional<nlohmann::json> findNamed(const nlohmann::json& node, const std::string& name) {
    // A node is tested before its children, so the outermost match on a branch wins, and a missing
    // name counts as empty.
    if (node.value("name", "") == name) return node;
    if (node.contains("children"))
        for (const auto& child : node["children"])
            if (auto found = findNamed(child, name)) return found;
    return std::nullopt;
}

}  // namespace

// folder_ is declared before setup_ and so initialised first: it reads the name before the move
// takes it away.
ClassroomDevice::ClassroomDevice(const std::filesystem::path& folder, Setup setup, const std::string& updateBase,
                                 const platform::Signature::KeyPair& keys)
    : folder_(folder / setup.name), setup_(std::move(setup)) {
    std::filesystem::create_directories(folder_);
    classroom_road::packageClassroomApp(folder_ / "app", updateBase, keys,
                        "<classroomBroker>" + brokerList(setup_.brokerAddresses) + "</classroomBroker>"
                        "<classroomName>" + setup_.classroom + "</classroomName>"
                        "<classroomRole>" + setup_.role + "</classroomRole>"
                        "<classroomUser>" + setup_.account.user + "</classroomUser>"
                        "<classroomPassword>" + setup_.account.password + "</classroomPassword>");
    // The settings include the account's password, so group and others lose access. This has to
    // follow the packaging, as the file must exist by then.
    std::filesystem::permissions(folder_ / "app" / "main.conf", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

ClassroomDevice::~ClassroomDevice() = default;

void ClassroomDevice::start(const std::string& script, int seconds) {
    std::string full = script;
    const auto dump = (folder_ / "screen.json").string();
    // The dump lines are appended directly, so a script that is not empty must end in a newline.
    // With seconds 1 they run from 100 to 1000, ten in all.
    for (int at = dumpEveryMs; at <= seconds * 1000; at += dumpEveryMs) full += "at " + std::to_string(at) + " dump " + dump + "\n";
    platform::testing::writeFile(folder_ / "script", full);
    platform::testing::ChildProcess::Options guarded;  // gone with the test, even after a crash
    guarded.ownProcessGroup = true;
    // The process runs two seconds longer than the last dump time: for 5 seconds, --run-for gets
    // 7000.
    process_ = std::make_unique<platform::testing::ChildProcess>(
        std::vector<std::string>{VEMO_EXE, "--app-dir", (folder_ / "app").string(), "--docs-dir", (folder_ / "docs").string(),
                                 "--headless", "--log", (folder_ / "vemo.log").string(), "--run-for",
                                 std::to_string(seconds * 1000 + 2000), "--script", (folder_ / "script").string()},
        guarded);
}

void ClassroomDevice::askToStop() {
    if (process_) process_->signal(SIGTERM);
}

void ClassroomDevice::stop() {
    if (!process_) return;
    // Asking again is harmless for a device already asked, which lets a caller ask several first
    // and have them shut down side by side.
    askToStop();
    if (!process_->waitForExit(std::chrono::seconds(20))) process_->signal(SIGKILL);
    // After a SIGKILL this waits for the process to be really gone.
    process_->waitForExit();
}

std::string ClassroomDevice::log() const {
    return readFile(folder_ / "vemo.log") + (process_ ? process_->output() + process_->errors() : std::string());
}

bool ClassroomDevice::waitForLog(const std::string& fragment, std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!logged(fragment)) {
        // The log is checked before the clock, so even a zero limit gets one look.
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::optional<nlohmann::json> ClassroomDevice::pluginArea() const {
    // A dump being written is not whole yet: it does not parse, and the previous one has gone.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // With exceptions turned off, a partial file gives a discarded value. Twenty tries 10 ms
        // apart span about 200 ms, two dump intervals.
        const auto tree = nlohmann::json::parse(readFile(folder_ / "screen.json"), nullptr, false);
        // A whole dump without the area returns nothing at once, without another try.
        if (!tree.is_discarded()) return findNamed(tree, "pluginArea");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

}  // namespace classroom_e2e
