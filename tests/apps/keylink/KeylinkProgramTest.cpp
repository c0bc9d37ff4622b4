/*
 * Runs the keylink and midi-gen programs as child processes and judges them from outside: by exit
 * code, error output, log file and the lines a piano socket receives. A typical test writes an
 * input file, starts keylink on a free loopback port, waits until it listens, greets as a piano
 * and reads until the link closes. Runs that must be refused use ChildProcess::run instead, which
 * needs no listening port.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "MidiFile.h"
#include "MidiFileWriter.h"
#include "PianoSocket.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"

namespace keylink {
namespace {

using platform::testing::ChildProcess;

// The fixture gives each test its own port, temporary directory and, for relayTyped(), a place to
// keep the child process. GoogleTest builds a new fixture for each test, so none of these carry
// over to the next.
class KeylinkProgramTest : public ::testing::Test {
protected:
    std::unique_ptr<ChildProcess> start(std::vector<std::string> arguments, ChildProcess::Options options = {}) {
        // The program and its port go in front of the test's own arguments, giving for example
        // KEYLINK --listen-port PORT --stdin.
        arguments.insert(arguments.begin(), {KEYLINK, "--listen-port", std::to_string(port_)});
        auto child = std::make_unique<ChildProcess>(arguments, options);
        // Waiting here lets a test connect its piano as soon as start() returns. A failed wait is
        // recorded but does not stop the test, and the child is returned all the same.
        EXPECT_TRUE(platform::testing::waitUntilListening(port_)) << child->errors();
        return child;
    }
    // keylink relaying the typed text to a piano that greets (keylink_ then runs it): what
    // the piano got until keylink closed the link.
    std::string relayTyped(const std::string& text, std::vector<std::string> arguments = {}) {
        // The stream is a temporary, closed at the end of this statement, so the whole text is in
        // the file before keylink opens it.
        std::ofstream(dir_.file("typed.txt"), std::ios::binary | std::ios::trunc) << text;
        ChildProcess::Options options;
        options.standardInput = dir_.file("typed.txt");
        arguments.insert(arguments.begin(), "--stdin");
        // Kept in the fixture so that the test can still ask for the exit code and the errors
        // after the piano's link has closed.
        keylink_ = start(arguments, options);
        testing::PianoSocket piano(port_);
        piano.greet();
        return piano.readUntilClosed();
    }

    int port_ = platform::testing::freeLoopbackPort();
    platform::testing::TempDir dir_;
    std::unique_ptr<ChildProcess> keylink_;
};

TEST_F(KeylinkProgramTest, RelaysTypedLinesTransposedOnceAPianoGreets) {
    // Without --transpose the notes rise by 23: 60 becomes 83 and 21 becomes 44. The line with
    // status 176 is a control change and yields no note. The last line has no line break and must
    // be relayed too.
    EXPECT_EQ(relayTyped("144,60,100\n128,60,0\nnot a note\n176,64,127\n144,21,9"),
              "144,83,100\n128,83,0\n144,44,9\n");
    EXPECT_EQ(keylink_->waitForExit(), 0);
    EXPECT_NE(keylink_->errors().find("not a MIDI line: not a note"), std::string::npos) << keylink_->errors();
}

TEST_F(KeylinkProgramTest, TheLogOptionSendsTheDebugLogToTheFile) {
    EXPECT_EQ(relayTyped("not a note\n", {"--log", dir_.file("keylink.log").string()}), "");
    EXPECT_EQ(keylink_->waitForExit(), 0);
    std::stringstream log;
    log << std::ifstream(dir_.file("keylink.log")).rdbuf();
    EXPECT_NE(log.str().find("[keylink] listening on 127.0.0.1:" + std::to_string(port_)), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("[keylink] not a MIDI line: not a note"), std::string::npos) << log.str();
    // With --log the refusal goes to the file instead of the error output, so it must be missing
    // here.
    EXPECT_EQ(keylink_->errors().find("not a MIDI line"), std::string::npos) << keylink_->errors();
}

TEST_F(KeylinkProgramTest, PlaysAMidiFileAsWrittenWithTranspose0) {
    MidiFileWriter writer;
    const int notes[] = {60, 62, 64, 65, 67};
    // Each note lasts 0.4 s and the next starts 0.5 s after it, so every release comes before the
    // next press. That fixes the order of the expected lines.
    for (int i = 0; i < 5; ++i) writer.addNote(notes[i], i * 0.5, 0.4, 90);
    writer.save(dir_.file("scale.mid"));
    auto keylink = start({"--play", dir_.file("scale.mid").string(), "--tempo", "10", "--transpose", "0"});
    testing::PianoSocket piano(port_);
    piano.greet();
    const auto started = std::chrono::steady_clock::now();
    const std::string received = piano.readUntilClosed();
    const auto took = std::chrono::steady_clock::now() - started;

    std::string expected;
    // Just the presses and releases are expected: the program change that the writer puts at the
    // start of a file is not relayed.
    for (int note : notes) expected += "144," + std::to_string(note) + ",90\n128," + std::to_string(note) + ",0\n";
    EXPECT_EQ(received, expected);
    EXPECT_EQ(keylink->waitForExit(), 0);
    // 2.4 s of music at ten times the tempo: not played all at once.
    EXPECT_GE(took, std::chrono::milliseconds(200));
}

TEST_F(KeylinkProgramTest, RefusesADamagedFileBeforeListening) {
    // A header cut short, and a 38-byte file whose track ends inside an event (the MIDI
    // library stopped the program on that one).
    const std::string damaged[] = {
        std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01", 12),
        std::string("MThd\0\0\0\6\0\0\0\1\x01\xE0MTrk\0\0\0\x10"
                    "\x00\x90\x3C\x64\x00\x80\x3C\x00\x00\x90\x3C\x64\x00\xFF\x51\x03", 38),
    };
    // A whole header takes 14 bytes, and the first file has 12. In the second, 14 bytes of header,
    // 8 of track header and 16 of track data make 38; its last event announces three data bytes
    // and none follow. Both strings are built with an explicit length because they contain zero
    // bytes.
    for (const std::string& bytes : damaged) {
        std::ofstream(dir_.file("bad.mid"), std::ios::binary | std::ios::trunc) << bytes;
        // start() would wait for a port that must not open here, so the program is run to its end
        // instead.
        const auto result = ChildProcess::run({KEYLINK, "--listen-port", std::to_string(port_), "--play",
                                               dir_.file("bad.mid").string()});
        EXPECT_EQ(result.exitCode, 2) << result.errors;
        EXPECT_NE(result.errors.find("not a whole standard MIDI file"), std::string::npos) << result.errors;
        EXPECT_EQ(result.errors.find("listening"), std::string::npos);
    }
}

TEST_F(KeylinkProgramTest, NamesTheWrongOptionBeforeAnyWork) {
    const std::string semitones = "keylink: --transpose takes a whole number of semitones from -127 to 127, not ";
    const std::pair<std::vector<std::string>, std::string> wrong[] = {
        {{"--tempo", "-3"}, "keylink: --tempo takes a number above 0, not '-3'\n"},
        {{"--tempo", "nan"}, "keylink: --tempo takes a number above 0, not 'nan'\n"},
        {{"--transpose", "2.5"}, semitones + "'2.5'\n"},
        {{"--transpose", "1e12"}, semitones + "'1e12'\n"},
        {{"--listen-port", "70000"}, "keylink: --listen-port takes a port number from 0 to 65535, not '70000'\n"},
        {{"--tempo", "0", "--transpose", "x"}, "keylink: --tempo takes a number above 0, not '0'\n"},
    };
    for (const auto& [arguments, message] : wrong) {
        std::vector<std::string> command{KEYLINK, "--stdin"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto result = ChildProcess::run(command);
        EXPECT_EQ(result.exitCode, 2) << message;
        // The whole error output is compared, so a wrong option must yield its one message and
        // nothing else. In the case with two wrong options only the tempo is named.
        EXPECT_EQ(result.errors, message);
    }
    const auto help = ChildProcess::run({KEYLINK, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--tempo FACTOR"), std::string::npos) << help.output;
}

// Pianos that greet and then read nothing must not keep keylink from ending.
TEST_F(KeylinkProgramTest, EndsCleanlyOnASignalWhilePianosReadNothing) {
    // One round of this text is 200 times 20 bytes, 4000 in all. That is within the 4096 bytes
    // Linux writes to a pipe in one piece, so a non-blocking write takes all of it or none and no
    // line is cut.
    std::string notes;
    for (int i = 0; i < 200; ++i) notes += "144,60,100\n128,60,0\n";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Lines are typed into a pipe, so that the test sees whether keylink still takes them.
        const auto typed = dir_.file("typed" + std::to_string(signal));
        // The signal's number is part of the name because mkfifo fails on a path that exists, and
        // each round of the loop needs its own pipe.
        ASSERT_EQ(::mkfifo(typed.c_str(), 0600), 0);
        // Opened for reading and writing, the pipe does not make this open wait for a reader on
        // Linux. It also keeps a writer on the pipe, so keylink sees no end of input and has to
        // end because of the signal.
        const int typing = ::open(typed.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ChildProcess::Options options;
        options.standardInput = typed;
        auto keylink = start({"--stdin"}, options);
        constexpr int kBuffer = 4096;  // small, so that their connections fill at once
        testing::PianoSocket stuck(port_, kBuffer), alsoStuck(port_, kBuffer);
        stuck.greet();
        alsoStuck.greet();
        // 2 MB of notes, far more than the connections hold: a keylink whose sends wait for
        // the pianos stops taking them.
        std::size_t taken = 0;
        while (taken < (2u << 20)) {
            pollfd room{typing, POLLOUT, 0};
            // Five seconds without room in the pipe means that keylink no longer reads; the loop
            // then ends and the check below it fails.
            if (::poll(&room, 1, 5000) <= 0) break;
            const ssize_t n = ::write(typing, notes.data(), notes.size());
            // A write that finds too little room returns -1 and adds nothing; the loop simply
            // polls again.
            if (n > 0) taken += std::size_t(n);
        }
        EXPECT_GE(taken, 2u << 20) << "keylink stopped reading its input";
        keylink->signal(signal);
        const auto exit = keylink->waitForExit(std::chrono::seconds(10));
        if (!exit) stuck.shutdownReading(), alsoStuck.shutdownReading();  // lets a blocked send return
        // exit is empty if keylink still runs after ten seconds, and an empty optional does not
        // equal 0, so this fails then as well.
        EXPECT_EQ(exit, 0) << "signal " << signal << ": " << keylink->errors();
        ::close(typing);
    }
}

TEST_F(KeylinkProgramTest, ALineWithoutEndIsRefusedByItsStartAndTheNextOnesPlay) {
    // The first line has 3,145,728 digits. It must not spoil the line after it, whose note 60
    // still arrives as 83.
    EXPECT_EQ(relayTyped(std::string(3 << 20, '1') + "\n144,60,100\n"), "144,83,100\n");
    EXPECT_EQ(keylink_->waitForExit(), 0);
    const std::string refused = "[keylink] not a MIDI line: " + std::string(40, '1') + "... (longer than 1024 bytes)\n";
    EXPECT_NE(keylink_->errors().find(refused), std::string::npos) << keylink_->errors().substr(0, 300);
    // The log has to stay small as well: the long line may be neither logged whole nor refused
    // again piece by piece.
    EXPECT_LT(keylink_->errors().size(), 4096u);
}

// midi-gen writes the files the build and the demos need; every argument is checked first.
TEST_F(KeylinkProgramTest, MidiGenChecksItsArgumentsAndWritesTheNoteInOrder) {
    const std::string file = dir_.file("f.mid").string();
    const std::pair<std::vector<std::string>, std::string> wrong[] = {
        {{"note", "200", "1", file}, "midi-gen: the note takes a MIDI number from 0 to 127, not '200'\n"},
        {{"note", "60", "-5", file}, "midi-gen: the note's length takes seconds above 0, at most 3600, not '-5'\n"},
        {{"note", "60", "abc", file}, "midi-gen: the note's length takes seconds above 0, at most 3600, not 'abc'\n"},
        {{"note", "6O", "1", file}, "midi-gen: the note takes a MIDI number from 0 to 127, not '6O'\n"},
        {{"note", "60", "1"}, "midi-gen: note takes N SECONDS FILE\n"},
        {{"chord", file}, "midi-gen: 'chord' is nothing midi-gen writes\n"},
    };
    // All cases with a file name use the same path, so a file written by any refused command would
    // be noticed.
    for (const auto& [arguments, message] : wrong) {
        std::vector<std::string> command{MIDI_GEN};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto result = ChildProcess::run(command);
        EXPECT_EQ(result.exitCode, 2) << message;
        // Only the start is compared, which leaves midi-gen free to write more after the message.
        EXPECT_EQ(result.errors.substr(0, message.size()), message);
        EXPECT_FALSE(std::filesystem::exists(file)) << message;
    }
    const auto help = ChildProcess::run({MIDI_GEN, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: midi-gen"), std::string::npos);

    // The checks below need the file, so a failure here ends the test.
    ASSERT_EQ(ChildProcess::run({MIDI_GEN, "note", "60", "0.25", file}).exitCode, 0);
    const auto events = MidiFile::load(file).events();
    // The press and the release are events 1 and 2. The release is due after the 0.25 s asked for,
    // with 10 ms allowed for rounding to ticks.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].bytes, (std::vector<std::uint8_t>{0x90, 60, 100}));
    EXPECT_EQ(events[2].bytes[0], 0x80);
    EXPECT_NEAR(events[2].seconds, 0.25, 0.01);
}

TEST_F(KeylinkProgramTest, ALiveSourceThatIsMissingSaysSoAndTheOthersStillWork) {
    std::ofstream(dir_.file("typed.txt")) << "144,60,100\n";
    ChildProcess::Options options;
    options.standardInput = dir_.file("typed.txt");
    options.environment = {"ALSA_CONFIG_PATH=/nonexistent"};  // no sequencer, whatever the machine has
    auto keylink = start({"--stdin", "--port", "no such keyboard"}, options);
    testing::PianoSocket piano(port_);
    piano.greet();
    // The typed note must arrive before the signal is sent; it shows that the missing keyboard did
    // not stop the other source.
    EXPECT_EQ(piano.readLines(1), "144,83,100\n");
    keylink->signal(SIGTERM);
    EXPECT_EQ(keylink->waitForExit(), 0);
    EXPECT_NE(keylink->errors().find("keylink: no "), std::string::npos) << keylink->errors();
}

// Each signal that asks a program to end ends keylink while it waits for a piano, with
// exit code 0 and a line in its log.
class KeylinkSignalTest : public KeylinkProgramTest, public ::testing::WithParamInterface<int> {};

// No piano ever connects, so the file is never played. start() has already waited for the port, so
// the signal reaches a keylink that is listening.
TEST_P(KeylinkSignalTest, EndsItCleanly) {
    MidiFileWriter writer;
    writer.addNote(60, 0, 0.4, 90);
    writer.save(dir_.file("one.mid"));
    auto keylink = start({"--play", dir_.file("one.mid").string(), "--log", dir_.file("keylink.log").string()});
    keylink->signal(GetParam());
    EXPECT_EQ(keylink->waitForExit(), 0);
    std::stringstream log;
    log << std::ifstream(dir_.file("keylink.log")).rdbuf();
    // sigabbrev_np gives the name without its prefix, TERM for SIGTERM, so SIG is put in front.
    EXPECT_NE(log.str().find(std::string("[keylink] stopping on SIG") + sigabbrev_np(GetParam())), std::string::npos)
        << log.str();
}

// The last argument names each case after its signal, so that a failure is reported as SIGTERM,
// for example, and not by its position.
INSTANTIATE_TEST_SUITE_P(Signals, KeylinkSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string("SIG") + sigabbrev_np(info.param); });

}  // namespace
}  // namespace keylink
