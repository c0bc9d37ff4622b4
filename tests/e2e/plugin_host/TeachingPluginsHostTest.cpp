#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>

#include "HostProcess.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"

namespace e2e {
namespace {

using platform::testing::TempDir;

nlohmann::json named(const nlohmann::json& node, const std::string& name) {
    if (node.value("name", "") == name) return node;
    for (const auto& child : node.value("children", nlohmann::json::array()))
        if (auto found = named(child, name); !found.is_null()) return found;
    return nullptr;
}

bool loopbackPortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;  // as keylink binds it: closed connections waiting to expire do not count
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// The convex-lens bench and the piano hosted by plugin-host as a lesson would: a teacher's
// copy whose blobs reach a student's copy.
class TeachingPluginsHostTest : public ::testing::Test {
protected:
    HostRun run(const char* module, std::vector<std::string> arguments, const std::string& script) {
        writeFile(dir_.file("script.txt"), script);
        arguments.insert(arguments.begin(), {"--plugin", module, "--script", dir_.file("script.txt").string()});
        return runHost(arguments);
    }
    nlohmann::json dump() const { return nlohmann::json::parse(readFile(dir_.file("pair.json"))); }
    std::string file(const char* name) const { return dir_.file(name).string(); }

    TempDir dir_;
};

TEST_F(TeachingPluginsHostTest, TheStudentsCandleFollowsTheTeachersDrag) {
    const HostRun host = run(CONVEX_LENS_MODULE_PATH, {"--pair", "--relay-ms", "50"},
                             "at 0 move 180 260\n"
                             "at 10 press 180 260\n"
                             "at 20 move 200 260\n"
                             "at 30 move 250 260\n"
                             "at 40 release 250 260\n"
                             "at 300 dump " + file("pair.json") + "\n");
    ASSERT_EQ(host.exitCode, 0) << host.err;
    const auto trees = dump();
    EXPECT_EQ(named(trees["teacher"], "LaZhu")["x"], 240);
    EXPECT_EQ(named(trees["student"], "LaZhu")["x"], 240);
    // The image of a candle at 240: u = 172, v = 365, a real image.
    EXPECT_NEAR(named(trees["student"], "_LaZhu")["x"].get<double>(), 425 + 365 + 13.5 - 26.0 * 365 / 172, 0.01);
}

TEST_F(TeachingPluginsHostTest, TheStudentsPianoTakesTheTeachersRange) {
    // The widen button of the teacher's panel (at 5 + 25, 15).
    const HostRun host = run(PIANO_MODULE_PATH, {"--pair"},
                             "at 100 click 40 25\n"
                             "at 600 dump " + file("pair.json") + "\n");
    ASSERT_EQ(host.exitCode, 0) << host.err;
    const auto trees = dump();
    for (const char* copy : {"teacher", "student"}) {
        EXPECT_EQ(named(trees[copy], "rect")["x"], 19) << copy;
        EXPECT_EQ(named(trees[copy], "key1")["children"].size(), 36u) << copy;
        EXPECT_EQ(named(trees[copy], "control_yinyu")["x"], 334) << copy;  // three octaves
    }
    EXPECT_TRUE(named(trees["teacher"], "Btn_close").is_object());
    EXPECT_TRUE(named(trees["student"], "Btn_close").is_null());
}

TEST_F(TeachingPluginsHostTest, OnTheRealClockTheTeachersPianoPlaysTheKeyLink) {
    // The piano's key link port is the service's own; another program may hold it.
    if (!loopbackPortFree(60881)) GTEST_SKIP() << "port 60881 is in use";
    writeFile(dir_.file("typed.txt"), "144,60,100\n128,60,0\n");
    platform::testing::ChildProcess::Options options;
    options.standardInput = dir_.file("typed.txt");
    platform::testing::ChildProcess keylink({KEYLINK_PATH, "--stdin"}, options);
    ASSERT_TRUE(platform::testing::waitUntilListening(60881)) << keylink.errors();

    const auto started = std::chrono::steady_clock::now();
    const HostRun host = run(PIANO_MODULE_PATH, {"--role", "teacher", "--real-clock"}, "at 2500 getdata\n");
    ASSERT_EQ(host.exitCode, 0) << host.err;
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
    // Middle C, moved by keylink's 23 semitones, is the piano's key 40: pressed, released.
    ASSERT_EQ(host.lines().size(), 1u) << host.err;
    const std::string blob = host.lines()[0];
    EXPECT_EQ(blob.substr(0, 8 + 8 + 8), "getdata 0000000200000028");
    EXPECT_EQ(blob.substr(8 + 8 + 48, 8), "00000028");
    EXPECT_EQ(blob.substr(8 + 8 + 48 + 16, 8), "00000000");  // the release
    EXPECT_EQ(keylink.waitForExit(), 0);
}

}  // namespace
}  // namespace e2e
