#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "MidiFileWriter.h"
#include "PianoSocket.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"

namespace keylink {
namespace {

using platform::testing::ChildProcess;

class KeylinkProgramTest : public ::testing::Test {
protected:
    std::unique_ptr<ChildProcess> start(std::vector<std::string> arguments, ChildProcess::Options options = {}) {
        arguments.insert(arguments.begin(), {KEYLINK, "--listen-port", std::to_string(port_)});
        auto child = std::make_unique<ChildProcess>(arguments, options);
        EXPECT_TRUE(platform::testing::waitUntilListening(port_)) << child->errors();
        return child;
    }

    int port_ = platform::testing::freeLoopbackPort();
    platform::testing::TempDir dir_;
};

TEST_F(KeylinkProgramTest, RelaysTypedLinesTransposedOnceAPianoGreets) {
    std::ofstream(dir_.file("typed.txt")) << "144,60,100\n128,60,0\nnot a note\n176,64,127\n144,21,9";
    ChildProcess::Options options;
    options.standardInput = dir_.file("typed.txt");
    auto keylink = start({"--stdin"}, options);
    testing::PianoSocket piano(port_);
    piano.greet();
    EXPECT_EQ(piano.readUntilClosed(), "144,83,100\n128,83,0\n144,44,9\n");
    EXPECT_EQ(keylink->waitForExit(), 0);
    EXPECT_NE(keylink->errors().find("not a MIDI line: not a note"), std::string::npos) << keylink->errors();
}

TEST_F(KeylinkProgramTest, TheLogOptionSendsTheDebugLogToTheFile) {
    std::ofstream(dir_.file("typed.txt")) << "not a note\n";
    ChildProcess::Options options;
    options.standardInput = dir_.file("typed.txt");
    auto keylink = start({"--stdin", "--log", dir_.file("keylink.log").string()}, options);
    testing::PianoSocket piano(port_);
    piano.greet();
    EXPECT_EQ(piano.readUntilClosed(), "");
    EXPECT_EQ(keylink->waitForExit(), 0);
    std::stringstream log;
    log << std::ifstream(dir_.file("keylink.log")).rdbuf();
    EXPECT_NE(log.str().find("[keylink] listening on 127.0.0.1:" + std::to_string(port_)), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("[keylink] not a MIDI line: not a note"), std::string::npos) << log.str();
    EXPECT_EQ(keylink->errors().find("not a MIDI line"), std::string::npos) << keylink->errors();
}

TEST_F(KeylinkProgramTest, PlaysAMidiFileAsWrittenWithTranspose0) {
    MidiFileWriter writer;
    const int notes[] = {60, 62, 64, 65, 67};
    for (int i = 0; i < 5; ++i) writer.addNote(notes[i], i * 0.5, 0.4, 90);
    writer.save(dir_.file("scale.mid"));
    auto keylink = start({"--play", dir_.file("scale.mid").string(), "--tempo", "10", "--transpose", "0"});
    testing::PianoSocket piano(port_);
    piano.greet();
    const auto started = std::chrono::steady_clock::now();
    const std::string received = piano.readUntilClosed();
    const auto took = std::chrono::steady_clock::now() - started;

    std::string expected;
    for (int note : notes) expected += "144," + std::to_string(note) + ",90\n128," + std::to_string(note) + ",0\n";
    EXPECT_EQ(received, expected);
    EXPECT_EQ(keylink->waitForExit(), 0);
    // 2.4 s of music at ten times the tempo: not played all at once.
    EXPECT_GE(took, std::chrono::milliseconds(200));
}

TEST_F(KeylinkProgramTest, RefusesADamagedFileBeforeListening) {
    std::ofstream(dir_.file("bad.mid"), std::ios::binary) << std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01", 12);
    const auto result = ChildProcess::run({KEYLINK, "--listen-port", std::to_string(port_), "--play",
                                           dir_.file("bad.mid").string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find("not a whole standard MIDI file"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("listening"), std::string::npos);
}

TEST_F(KeylinkProgramTest, ALiveSourceThatIsMissingSaysSoAndTheOthersStillWork) {
    std::ofstream(dir_.file("typed.txt")) << "144,60,100\n";
    ChildProcess::Options options;
    options.standardInput = dir_.file("typed.txt");
    options.environment = {"ALSA_CONFIG_PATH=/nonexistent"};  // no sequencer, whatever the machine has
    auto keylink = start({"--stdin", "--port", "no such keyboard"}, options);
    testing::PianoSocket piano(port_);
    piano.greet();
    EXPECT_EQ(piano.readLines(1), "144,83,100\n");
    keylink->signal(SIGTERM);
    EXPECT_EQ(keylink->waitForExit(), 0);
    EXPECT_NE(keylink->errors().find("keylink: no "), std::string::npos) << keylink->errors();
}

// Each signal that asks a program to end ends keylink while it waits for a piano, with
// exit code 0 and a line in its log.
class KeylinkSignalTest : public KeylinkProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(KeylinkSignalTest, EndsItCleanly) {
    MidiFileWriter writer;
    writer.addNote(60, 0, 0.4, 90);
    writer.save(dir_.file("one.mid"));
    auto keylink = start({"--play", dir_.file("one.mid").string(), "--log", dir_.file("keylink.log").string()});
    keylink->signal(GetParam());
    EXPECT_EQ(keylink->waitForExit(), 0);
    std::stringstream log;
    log << std::ifstream(dir_.file("keylink.log")).rdbuf();
    EXPECT_NE(log.str().find(std::string("[keylink] stopping on SIG") + sigabbrev_np(GetParam())), std::string::npos)
        << log.str();
}

INSTANTIATE_TEST_SUITE_P(Signals, KeylinkSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string("SIG") + sigabbrev_np(info.param); });

}  // namespace
}  // namespace keylink
