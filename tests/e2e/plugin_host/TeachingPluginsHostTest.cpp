#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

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
    // Of use only after a run whose script dumped to pair.json.
    nlohmann::json dump() const { return nlohmann::json::parse(readFile(dir_.file("pair.json"))); }
    std::string file(const char* name) const { return dir_.file(name).string(); }
    static int freePort() { return platform::testing::freeLoopbackPort(); }

    TempDir dir_;
};

TEST_F(TeachingPluginsHostTest, TheStudentsCandleFollowsTheTeachersDrag) {
    // The candle ends 10 to the left of the pointer, at 240 for a release at 250. Between that
    // release and the dump at 300 ms the 50 ms relay has several rounds to bring the student up to
    // date.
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
        // Three octaves of twelve keys.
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
    // The script's only command is due at 2500 ms, so a run that ends sooner did not follow the
    // real clock.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
    // Middle C, moved by keylink's 23 semitones, is the piano's key 40: pressed, released.
    ASSERT_EQ(host.lines().size(), 1u) << host.err;
    const std::string blob = host.lines()[0];
    // The blob follows the 8 characters of "getdata ". Eight hex digits hold the count, 2, and a
    // record takes 48, so the second one begins at 8 + 8 + 48 = 64. Its first number is the key,
    // 28 hex or 40, and its third, 16 digits on, is 0.
    EXPECT_EQ(blob.substr(0, 8 + 8 + 8), "getdata 0000000200000028");
    EXPECT_EQ(blob.substr(8 + 8 + 48, 8), "00000028");
    EXPECT_EQ(blob.substr(8 + 8 + 48 + 16, 8), "00000000");  // the release
    // Nothing here signals keylink: it has to end by itself.
    EXPECT_EQ(keylink.waitForExit(), 0);
}

// Drags that outrun what they drag: the release beside it still ends the drag where the
// pointer is, and the student's copy follows.
TEST_F(TeachingPluginsHostTest, DragsThatLeaveTheCandleOrTheRangeWindowEndAtTheRelease) {
    const HostRun lens = run(CONVEX_LENS_MODULE_PATH, {"--pair", "--relay-ms", "50"},
                             "at 0 press 180 260\n"
                             "at 10 move 700 260\n"
                             "at 20 release 700 260\n"
                             "at 30 move 250 260\n"
                             "at 300 dump " + file("pair.json") + "\n");
    ASSERT_EQ(lens.exitCode, 0) << lens.err;
    auto trees = dump();
    EXPECT_EQ(named(trees["teacher"], "LaZhu")["x"], 380);
    EXPECT_EQ(named(trees["student"], "LaZhu")["x"], 380);

    // The piano's range window, grabbed at 155 (its left end at 105) and flung right.
    const HostRun piano = run(PIANO_MODULE_PATH, {"--pair", "--member", "keyLinkPort=" + std::to_string(freePort())},
                              "at 100 press 155 40\n"
                              "at 110 move 800 40\n"
                              "at 120 release 800 90\n"
                              "at 130 move 300 40\n"
                              "at 600 dump " + file("pair.json") + "\n");
    ASSERT_EQ(piano.exitCode, 0) << piano.err;
    trees = dump();
    for (const char* copy : {"teacher", "student"}) {
        EXPECT_EQ(named(trees[copy], "rect")["x"], 350) << copy;
        EXPECT_EQ(named(trees[copy], "key1")["children"][0]["name"], "63") << copy;
    }
}

// Hex of a piano blob: a count and six values a record.
std::string pianoBlob(const std::vector<std::array<int, 6>>& records) {
    char hex[9];
    std::string text;
    std::snprintf(hex, sizeof hex, "%08x", unsigned(records.size()));
    text += hex;
    for (const auto& record : records)
        for (int value : record) {
            std::snprintf(hex, sizeof hex, "%08x", unsigned(value));
            text += hex;
        }
    return text;
}

bool tinted(const nlohmann::json& tree, const std::string& code) {
    const auto key = named(named(tree, "key1"), code);
    return key.contains("colorTransform") && key["colorTransform"]["greenMultiplier"] == 0;
}

// A student who joins late is given the lesson's history first: it catches up at once and
// plays the teacher's next notes as they come, chords key by key.
TEST_F(TeachingPluginsHostTest, ALateStudentCatchesUpAndFollowsChordsKeyByKey) {
    std::vector<std::array<int, 6>> history;
    for (int i = 0; i < 60; ++i) {
        history.push_back({17, 100000 + i * 500, 1, 1, 132, 0});
        history.push_back({17, 100000 + i * 500 + 250, 0, 1, 132, 0});
    }
    const int now = 100000 + 59 * 500 + 250;
    const HostRun host = run(PIANO_MODULE_PATH, {"--role", "student"},
                             "at 0 update " + pianoBlob(history) + "\n" +
                             "at 100 update " + pianoBlob({{17, now + 100, 1, 0, 132, 0}, {19, now + 100, 1, 0, 132, 0},
                                                           {21, now + 100, 1, 0, 132, 0}}) + "\n" +
                             "at 250 dump " + file("chord.json") + "\n" +
                             "at 250 update " + pianoBlob({{17, now + 250, 0, 0, 132, 0}, {19, now + 250, 0, 0, 132, 0},
                                                           {21, now + 300, 0, 0, 132, 0}}) + "\n" +
                             "at 600 dump " + file("released.json") + "\n");
    ASSERT_EQ(host.exitCode, 0) << host.err;
    const auto chord = nlohmann::json::parse(readFile(dir_.file("chord.json")));
    for (const char* code : {"16", "18", "20"}) EXPECT_TRUE(tinted(chord, code)) << code;
    const auto released = nlohmann::json::parse(readFile(dir_.file("released.json")));
    for (const char* code : {"16", "18", "20"}) EXPECT_FALSE(tinted(released, code)) << code;
}

// The teacher opens the piano before keylink runs: the piano tries again until keylink is
// there, shows whether the link is up, and plays what it relays.
TEST_F(TeachingPluginsHostTest, TheTeachersPianoFindsAKeylinkStartedAfterIt) {
    const int port = freePort();
    writeFile(dir_.file("script.txt"), "at 100 dump " + file("before.json") + "\n" +
                                           "at 6000 getdata\n"
                                           "at 6000 dump " + file("after.json") + "\n");
    platform::testing::ChildProcess host({PLUGIN_HOST_PATH, "--plugin", PIANO_MODULE_PATH, "--role", "teacher",
                                          "--real-clock", "--member", "keyLinkPort=" + std::to_string(port),
                                          "--script", file("script.txt")},
                                         {.withoutDisplay = true});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(dir_.file("before.json")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // keylink's typed lines come from a pipe kept open, so that it stays up to the end.
    const auto typed = dir_.file("typed");
    ASSERT_EQ(::mkfifo(typed.c_str(), 0600), 0);
    const int typing = ::open(typed.c_str(), O_RDWR | O_CLOEXEC);
    platform::testing::ChildProcess keylink({KEYLINK_PATH, "--stdin", "--listen-port", std::to_string(port)},
                                            {.standardInput = typed});
    const std::string notes = "144,60,100\n128,60,0\n";
    ASSERT_EQ(::write(typing, notes.data(), notes.size()), ssize_t(notes.size()));
    ASSERT_EQ(host.waitForExit(), 0) << host.errors();
    ::close(typing);

    const auto before = nlohmann::json::parse(readFile(dir_.file("before.json")));
    EXPECT_EQ(named(before, "keyLinkState")["text"], "外接键盘未连接");
    const auto after = nlohmann::json::parse(readFile(dir_.file("after.json")));
    EXPECT_EQ(named(after, "keyLinkState")["text"], "外接键盘已连接");
    EXPECT_EQ(host.output().substr(0, 24), "getdata 0000000200000028") << host.output();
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
