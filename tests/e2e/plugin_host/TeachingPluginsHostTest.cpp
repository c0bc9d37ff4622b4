#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>

#include "HostProcess.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"

namespace e2e {
namespace {

using platform::testing::TempDir;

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
    static int freePort() { return platform::testing::freeLoopbackPort(); }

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
    // The widen button of the teacher's panel (at 5 + 25, 15). The teacher's key link goes
    // to a port nothing listens on.
    const HostRun host = run(PIANO_MODULE_PATH, {"--pair", "--member", "keyLinkPort=" + std::to_string(freePort())},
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
    const int port = freePort();
    writeFile(dir_.file("typed.txt"), "144,60,100\n128,60,0\n");
    platform::testing::ChildProcess::Options options;
    options.standardInput = dir_.file("typed.txt");
    platform::testing::ChildProcess keylink({KEYLINK_PATH, "--stdin", "--listen-port", std::to_string(port)}, options);
    ASSERT_TRUE(platform::testing::waitUntilListening(port)) << keylink.errors();

    const auto started = std::chrono::steady_clock::now();
    const HostRun host = run(PIANO_MODULE_PATH,
                             {"--role", "teacher", "--real-clock", "--member", "keyLinkPort=" + std::to_string(port)},
                             "at 2500 getdata\n");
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

TEST_F(TeachingPluginsHostTest, RefusesAMemberItCannotGive) {
    for (const char* member : {"=5", "keyLinkPort"}) {
        const HostRun host = runHost({"--plugin", PIANO_MODULE_PATH, "--role", "student", "--member", member});
        EXPECT_EQ(host.exitCode, 2) << member;
        EXPECT_NE(host.err.find("--member needs NAME=VALUE"), std::string::npos) << host.err;
    }
    const HostRun clock = runHost({"--plugin", PIANO_MODULE_PATH, "--role", "student", "--real-clock"});
    EXPECT_EQ(clock.exitCode, 2);
    // A member the plug-in does not have is a mistake on the command line, not a quiet no-op.
    const HostRun unknown = runHost({"--plugin", PIANO_MODULE_PATH, "--role", "student", "--member", "keyLinkPrt=5"});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_NE(unknown.err.find("--member: the plug-in " + std::string(PIANO_MODULE_PATH) + " has no member keyLinkPrt"),
              std::string::npos)
        << unknown.err;
}

}  // namespace
}  // namespace e2e
