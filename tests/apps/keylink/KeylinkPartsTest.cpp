/*
 * Tests the parts of the key link one at a time: translating MIDI bytes to text lines, parsing
 * typed lines, reading MIDI files and serving pianos over a socket. The first two run through
 * tables of input and expected result, where nullopt means the input is dropped. The file tests
 * write with MidiFileWriter and read back with MidiFile through a temporary folder. The server
 * test opens real loopback connections, and there the greeting has to be complete before a note is
 * sent.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "LinkServer.h"
#include "MidiFile.h"
#include "MidiFileWriter.h"
#include "NoteTranslator.h"
#include "PianoSocket.h"
#include "TypedLine.h"
#include "platform/testing/TempDir.h"

namespace keylink {
namespace {

// One row of the table: the bytes that arrive, the semitones to add, and the line to send, or
// nullopt when nothing is to be sent.
struct TranslateCase {
    std::vector<std::uint8_t> midi;
    int transpose;
    std::optional<std::string> message;
};

TEST(NoteTranslatorTest, RelaysNotesOnChannelOneAndDropsTheRest) {
    // The transposed note must stay within 0 to 127. With -21, note 21 becomes 0 and is still
    // sent, while note 20 would become -1 and is dropped. The last row lacks its velocity byte.
    const TranslateCase cases[] = {
        {{0x90, 60, 100}, 23, "144,83,100\n"},
        {{0x80, 60, 0}, 23, "128,83,0\n"},
        {{0x90, 60, 0}, 23, "128,83,0\n"},     // a note-on of velocity 0 releases
        {{0x93, 60, 5}, 23, "144,83,5\n"},     // any channel, relayed as channel 1
        {{0x90, 60, 100}, 0, "144,60,100\n"},
        {{0x90, 21, 100}, -21, "144,0,100\n"},
        {{0x90, 120, 100}, 23, std::nullopt},  // would be note 143
        {{0x90, 20, 100}, -21, std::nullopt},
        {{0xB0, 64, 127}, 23, std::nullopt},   // sustain pedal
        {{0xE0, 0, 64}, 23, std::nullopt},
        {{0x90, 60}, 23, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NoteTranslator(c.transpose).translate(c.midi.data(), c.midi.size()), c.message)
            << int(c.midi[0]) << "," << int(c.midi[1]) << " transposed " << c.transpose;
    }
}

TEST(TypedLineTest, ReadsStatusNoteAndVelocity) {
    using Bytes = std::array<std::uint8_t, 3>;
    // A missing velocity becomes 64, and spaces and a trailing carriage return are ignored. The
    // status must be at least 128 and the note at most 127. "6O" ends in a letter, so a number
    // followed by other characters is refused rather than read as 6.
    const std::pair<const char*, std::optional<Bytes>> cases[] = {
        {"144,60,100", Bytes{144, 60, 100}},
        {" 128 , 60 \r", Bytes{128, 60, 64}},
        {"255,127,0", Bytes{255, 127, 0}},
        {"144", std::nullopt},
        {"144,60,100,1", std::nullopt},
        {"100,60,1", std::nullopt},
        {"144,128,1", std::nullopt},
        {"144,-1,1", std::nullopt},
        {"144,6O,1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, bytes] : cases) EXPECT_EQ(parseTypedLine(line), bytes) << line;
}

TEST(MidiFileTest, ReadsBackWhatTheWriterWroteInTimeOrder) {
    platform::testing::TempDir dir;
    MidiFileWriter writer;
    // The later note is added first, so the order in the file cannot come from the order of the
    // calls.
    writer.addNote(62, 0.5, 0.25, 80);
    writer.addNote(60, 0, 0.5, 100);  // released when 62 is pressed
    writer.save(dir.file("two.mid"));

    const auto events = MidiFile::load(dir.file("two.mid")).events();
    // One program change, then a press and a release for each of the two notes.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].bytes, (std::vector<std::uint8_t>{0xC0, 0}));
    EXPECT_EQ(events[1].bytes, (std::vector<std::uint8_t>{0x90, 60, 100}));
    EXPECT_EQ(events[2].bytes[0], 0x80);
    // At 0.5 s a release and a press coincide. The release of 60 must come before the press of 62.
    EXPECT_EQ(events[2].bytes[1], 60);
    EXPECT_EQ(events[3].bytes, (std::vector<std::uint8_t>{0x90, 62, 80}));
    // A MIDI file stores time in whole ticks, so the seconds are compared with a tolerance. The
    // last release is due at 0.5 + 0.25 = 0.75.
    EXPECT_NEAR(events[2].seconds, 0.5, 0.01);
    EXPECT_NEAR(events[3].seconds, 0.5, 0.01);
    EXPECT_NEAR(events[4].seconds, 0.75, 0.01);
}

TEST(MidiFileTest, RefusesDamagedFiles) {
    platform::testing::TempDir dir;
    MidiFileWriter writer;
    for (int i = 0; i < 8; ++i) writer.addNote(60 + i, i * 0.25, 0.2);
    writer.save(dir.file("whole.mid"));
    std::ifstream in(dir.file("whole.mid"), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // The header chunk of a MIDI file takes 14 bytes, so the second case ends right where the
    // first track should begin.
    const std::pair<const char*, std::string> damaged[] = {
        {"cut.mid", whole.substr(0, whole.size() - 10)},
        {"header-only.mid", whole.substr(0, 14)},
        {"text.mid", "this is not music at all"},
        {"empty.mid", ""},
    };
    for (const auto& [name, bytes] : damaged) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before it is loaded.
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        try {
            MidiFile::load(dir.file(name));
            ADD_FAILURE() << name << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("not a whole standard MIDI file"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(MidiFile::load(dir.file("missing.mid")), std::runtime_error);
}

TEST(LinkServerTest, SendsOnlyToPianosThatGreeted) {
    // Port 0 lets the system pick a free port, which server.port() then reports.
    LinkServer server(0, [](const std::string&) {});
    testing::PianoSocket stranger(server.port());
    testing::PianoSocket piano(server.port());
    stranger.send("GET / HTTP/1.0\r\n\r\n");
    // The length is given because the first byte is zero, and a plain C string would end there.
    piano.send(std::string("\x00\x05", 2));  // the greeting may arrive in pieces
    // The pause makes it likely that the server reads the two pieces separately and has to join
    // them.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    piano.send("Hello");
    // The note must not be sent before the greeting has been taken in, or there would be no piano
    // to send it to.
    ASSERT_TRUE(server.waitForPiano(std::chrono::seconds(10)));

    server.send("144,83,100\n");
    EXPECT_EQ(piano.readLines(1), "144,83,100\n");
    EXPECT_EQ(stranger.readUntilClosed(), "");  // refused: closed without a note
    EXPECT_EQ(server.greetedCount(), 1u);
}

}  // namespace
}  // namespace keylink
