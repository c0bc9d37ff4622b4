#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "LinkServer.h"
#include "MidiFile.h"
#include "MidiFilePlayer.h"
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
    const TranslateCase cases[] = {
        {{0x90, 60, 100}, 23, "144,83,100\n"},
        {{0x80, 60, 0}, 23, "128,83,0\n"},
        {{0x90, 60, 0}, 23, "128,83,0\n"},     // a note-on of velocity 0 releases
        {{0x93, 60, 5}, 23, "144,83,5\n"},     // any channel, relayed as channel 1
        {{0x90, 60, 100}, 0, "144,60,100\n"},
        {{0x90, 105, 100}, 23, "144,128,100\n"},  // the piano's top keys lie above MIDI's 127
        {{0x80, 108, 0}, 23, "128,131,0\n"},      // key 88
        {{0x90, 109, 100}, 23, std::nullopt},     // would be note 132: no key
        {{0x90, 65, 100}, -21, "144,44,100\n"},   // key 1
        {{0x90, 64, 100}, -21, std::nullopt},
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

// Small files of the kinds that stopped the MIDI library (a track that ends inside an
// event, or after a whole event but without its end), and others a reader must refuse.
TEST(MidiFileTest, RefusesDamagedEventsBeforeTheLibraryReadsThem) {
    auto file = [](const std::string& track, std::uint16_t tracks = 1) {
        std::string bytes("MThd\0\0\0\6\0\1", 10);
        bytes += char(tracks >> 8);
        bytes += char(tracks & 0xFF);
        bytes += std::string("\x01\xE0MTrk\0\0\0", 9);
        bytes += char(track.size());
        bytes += track;
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    const std::string note("\x00\x90\x3C\x64\x83\x60\x80\x3C\x00", 9);
    const std::string end("\x00\xFF\x2F\x00", 4);
    const std::pair<std::string, std::string> damaged[] = {
        {note + std::string("\x00\xFF\x51\x03\x07\xA1", 6), "ends inside an event of track 1"},
        {note, "has no end in track 1"},  // 38 bytes with its header
        {note + std::string("\x00\x90\x3C", 3), "ends inside an event of track 1"},
        {note + std::string("\x81\x80", 2), "ends inside an event of track 1"},
        {std::string("\x00\x3C\x64", 3) + end, "has an event without a status in track 1"},
        {std::string("\x00\x90\x3C\x90", 4) + end, "has a status byte inside an event of track 1"},
        {std::string("\x00\xF2\x01\x02", 4) + end, "has a system message a MIDI file cannot hold in track 1"},
        {std::string("\x00\xF0\x7F\x01", 4) + end, "ends inside an event of track 1"},
        {std::string("\x00\xFF\x2F\x01\x00", 5), "has a damaged end in track 1"},
        {end + note, "has bytes after the end of track 1"},
        {std::string("\x00\xF7\x01\x02", 4) + end, "has an escaped message, which keylink does not read, in track 1"},
    };
    for (const auto& [track, why] : damaged) {
        try {
            MidiFile::read(file(track), "bad.mid");
            ADD_FAILURE() << why << ": read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "bad.mid is not a whole standard MIDI file: it " + why);
        }
    }
    EXPECT_THROW(MidiFile::read(file(note + end, 2), "two.mid"), std::runtime_error);  // one track of two
    // Headers the library cannot read: another length, independent tracks, frames a second.
    const std::pair<std::size_t, std::uint8_t> headers[] = {{7, 7}, {9, 2}, {12, 0x81}};
    for (const auto& [at, value] : headers) {
        auto bytes = file(note + end);
        bytes[at] = value;
        EXPECT_THROW(MidiFile::read(bytes, "odd.mid"), std::runtime_error) << at;
    }
    // Running status, system exclusive and meta events, as whole files use them.
    const std::string whole = note + std::string("\x00\x3E\x50\x00\xF0\x02\x01\xF7\x00\xFF\x01\x02hi", 14) + end;
    EXPECT_EQ(MidiFile::read(file(whole), "whole.mid").events().size(), 3u);
}

// Two tracks that the MIDI library merges out of time order (found by fuzzing): a program
// change at tick 0 in the second track, one at tick 1 and a release at tick 481 in the first.
TEST(MidiFileTest, EventsOfSeveralTracksComeInTimeOrder) {
    const std::string bytes(
        "MThd\0\0\0\6\0\1\0\2\x01\xE0"
        "MTrk\0\0\0\x10\x01\xC0\x00\x83\x60\x80\x3C\x00\x00\xFF\x36\x00\x00\xFF\x2F\x00"
        "MTrk\0\0\0\x10\x00\xC0\x00\x83\x60\xFF\x04\x00\x00\xFF\x33\x00\x00\xFF\x2F\x00",
        62);
    const auto events = MidiFile::read({bytes.begin(), bytes.end()}, "two.mid").events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].seconds, 0);
    EXPECT_LT(events[1].seconds, events[2].seconds);
    EXPECT_EQ(events[2].bytes[0], 0x80);
    // One track is all a file of format 0 holds.
    std::vector<std::uint8_t> formatZero(bytes.begin(), bytes.end());
    formatZero[9] = 0;
    EXPECT_THROW(MidiFile::read(formatZero, "zero.mid"), std::runtime_error);
}

TEST(MidiFilePlayerTest, AFileStartedInThePastSendsWhatIsDueAtOnce) {
    platform::testing::TempDir dir;
    MidiFileWriter writer;
    writer.addNote(60, 0, 5);
    writer.save(dir.file("long.mid"));
    const MidiFile file = MidiFile::load(dir.file("long.mid"));
    std::vector<int> sent;
    std::atomic<bool> stop = false;
    const auto called = std::chrono::steady_clock::now();
    // Greeted ten seconds ago: the release due at 5 s is late already.
    const MidiSink sink = [&](const std::uint8_t* bytes, std::size_t) { sent.push_back(bytes[0] & 0xF0); };
    EXPECT_TRUE(playInRealTime(file, 1, sink, stop, called - std::chrono::seconds(10)));
    EXPECT_EQ(sent, (std::vector<int>{0xC0, 0x90, 0x80}));
    EXPECT_LT(std::chrono::steady_clock::now() - called, std::chrono::seconds(4));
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

// A piano that greets and then stops reading: sending never waits for it, and it is
// dropped once its queue is full; a piano that comes later gets every note.
TEST(LinkServerTest, APianoThatStopsReadingHoldsUpNothing) {
    std::vector<std::string> log;
    std::mutex logged;
    LinkServer server(0, [&](const std::string& line) {
        std::lock_guard lock(logged);
        log.push_back(line);
    });
    testing::PianoSocket stuck(server.port());
    stuck.greet();
    ASSERT_TRUE(server.waitForPiano(std::chrono::seconds(10)));
    const auto greeted = server.firstGreeting();
    ASSERT_TRUE(greeted);

    std::string chunk;  // many notes at a time, so that the buffers fill quickly
    for (int i = 0; i < 400; ++i) chunk += "144,83,100\n";
    auto sending = std::async(std::launch::async, [&] {
        int sent = 0;  // at most 88 MB, far more than the system's buffers for a connection
        while (server.greetedCount() > 0 && sent++ < 20000) server.send(chunk);
    });
    const bool done = sending.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!done) stuck.shutdownReading();  // lets a blocked send return, or the test never ends
    sending.get();
    EXPECT_TRUE(done) << "send waited for a piano that does not read";
    EXPECT_EQ(server.greetedCount(), 0u);
    {
        std::lock_guard lock(logged);
        EXPECT_NE(std::find(log.begin(), log.end(), "a piano that stopped reading was dropped"), log.end());
    }

    testing::PianoSocket later(server.port());
    later.greet();
    ASSERT_TRUE(server.waitForPiano(std::chrono::seconds(10)));
    server.send("128,83,0\n");
    EXPECT_EQ(later.readLines(1), "128,83,0\n");
    EXPECT_EQ(server.firstGreeting(), greeted);  // the first piano's
}

// When the service ends, each piano still gets what was sent to it, then a closed connection.
TEST(LinkServerTest, ClosingDeliversWhatWasSentAndEndsEachConnection) {
    std::string received;
    {
        auto server = std::make_unique<LinkServer>(0, [](const std::string&) {});
        testing::PianoSocket piano(server->port());
        piano.greet();
        ASSERT_TRUE(server->waitForPiano(std::chrono::seconds(10)));
        for (int i = 0; i < 20000; ++i) server->send("128,83,0\n");
        server.reset();
        received = piano.readUntilClosed();
    }
    EXPECT_EQ(received.size(), 20000u * 9u);
}

}  // namespace
}  // namespace keylink
