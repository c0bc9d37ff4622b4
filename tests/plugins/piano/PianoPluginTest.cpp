/*
 * Drives a whole piano on a test stage and checks what it shows, sounds, records and replays. Key
 * presses, settings and key link messages become records that getData() hands out once; update()
 * takes such a blob on another copy and queues it for replay. setupTeach() adds the teacher's
 * close button and starts the key link, so the port has to be set before it. Two clocks are in
 * play: stage_.advance() moves the stage time that stamps records, paces replay and times
 * connection retries, while EventLoop::runUntil() lets socket traffic through without moving stage
 * time.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "PianoFixture.h"
#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/host/SoundPlayback.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/LoopbackListener.h"
#include "platform/testing/LoopbackPort.h"
#include "platform/testing/TempDir.h"
#include "plugin_sdk/BlobReader.h"
#include "plugin_sdk/BlobWriter.h"
#include "plugins/piano/Control_YinYu.h"
#include "plugins/piano/KeyBoardSim.h"
#include "plugins/piano/KeyLinkClient.h"
#include "plugins/piano/PianoBackground.h"
#include "plugins/piano/PianoPlugin.h"
#include "plugins/piano/PictureButton.h"

namespace plugins::piano {
namespace {

using platform::Bytes;

// Writes each group as a count followed by its records, so one blob can carry several recordings
// back to back. A record is six 32-bit integers: key number, time in ms, press (1) or release (0),
// sustain, window width and window position. Two records in one group therefore take 4 + 2 * 24 =
// 52 bytes.
Bytes blobOf(const std::vector<std::vector<UserData>>& groups) {
    plugin_sdk::BlobWriter writer;
    for (const auto& records : groups) {
        writer.writeInt(std::int32_t(records.size()));
        for (const UserData& record : records)
            for (std::int32_t value : record.toRecord()) writer.writeInt(value);
    }
    return writer.take();
}

// Reads the first group only, which is enough for what one getData() returns. The count is read
// unconditionally, so the blob must not be empty; drain() checks that before calling.
std::vector<UserData> recordsOf(const Bytes& blob) {
    std::vector<UserData> records;
    plugin_sdk::BlobReader reader(blob);
    const std::int32_t count = reader.readInt();
    for (std::int32_t i = 0; i < count; ++i) {
        UserData::Record record;
        for (auto& value : record) value = reader.readInt();
        records.push_back(UserData::fromRecord(record));
    }
    return records;
}

// A key of the strip in a tree dump.
nlohmann::json keyNamed(const nlohmann::json& node, const std::string& name) {
    // Only children of a node named "key1" are candidates, so a node elsewhere that happens to be
    // called "16" is not taken for a key. When nothing matches, the search goes on down the tree,
    // and a JSON null tells the caller's loop to try the next child.
    if (node.value("name", "") == "key1") {
        for (const auto& key : node["children"])
            if (key.value("name", "") == name) return key;
    }
    for (const auto& child : node.value("children", nlohmann::json::array()))
        if (auto found = keyNamed(child, name); !found.is_null()) return found;
    return nullptr;
}

class PianoPluginTest : public testing::PianoFixture {
protected:
    void SetUp() override {
        // Nothing listens there: a teacher's copy here never meets a key link of the machine.
        piano_->setKeyLinkPort(platform::testing::freeLoopbackPort());
        stage_->addChild(piano_);
        // Puts the stage clock at 50 before each test body, which is why records made without a
        // further advance carry the time 50.
        stage_.advance(50);
    }
    Control_YinYu& panel() { return *piano_->control_yinyu(); }
    // Empties the pending records as a side effect, so a test also calls it to throw away records
    // made while setting up. Both a missing blob and an empty one give an empty list.
    std::vector<UserData> drain() {
        const auto blob = piano_->getData();
        return blob && !blob->empty() ? recordsOf(*blob) : std::vector<UserData>{};
    }

    std::shared_ptr<PianoPlugin> piano_ = std::make_shared<PianoPlugin>();
};

TEST_F(PianoPluginTest, ShowsItsPartsAtTheDesignSize) {
    EXPECT_EQ(piano_->width(), 894);
    EXPECT_EQ(piano_->height(), 440);
    EXPECT_EQ(piano_->getChildByName("background"), piano_->background());
    EXPECT_EQ(piano_->getChildByName("control_yinyu"), piano_->control_yinyu());
    EXPECT_EQ(panel().x(), 5);
    EXPECT_FALSE(piano_->Btn_close());  // the student's copy has none
    EXPECT_EQ(piano_->background()->storedWidth(), 894);
}

// The third octave adds 441 to the width: 894 + 441 = 1335. The panel moves to 334 and the key
// strip inside it to -329, so the strip's left edge still falls at 334 - 329 = 5 in the piano.
TEST_F(PianoPluginTest, SizesItselfToTheOctavesChosen) {
    piano_->setupTeach();
    int resizes = 0;
    piano_->addEventListener(PianoPlugin::RESIZE, [&](platform::Event&) { ++resizes; });
    panel().widen();
    stage_.advance(50);
    EXPECT_EQ(piano_->width(), 1335);
    EXPECT_EQ(piano_->Btn_close()->x(), 1300);
    EXPECT_EQ(panel().x(), 334);
    EXPECT_EQ(panel().key1->x(), -329);
    EXPECT_EQ(piano_->background()->storedWidth(), 1335);
    EXPECT_GT(resizes, 0);
    panel().narrow();
    stage_.advance(50);
    EXPECT_EQ(piano_->width(), 894);
    EXPECT_EQ(piano_->Btn_close()->x(), 860);
}

TEST_F(PianoPluginTest, RecordsKeysAndSettingsAndDrainsThemOnce) {
    // getSpByCode() counts from 0 and records count from 1, so code 3 is key 4 in the records
    // below. The same shift makes key 17 the sprite named "16".
    const auto key = lowerMiddle(*panel().key1->getSpByCode(3));
    press(key);
    release(key);
    const auto blob = piano_->getData();
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->size(), 52u);
    const auto records = recordsOf(*blob);
    EXPECT_EQ(records[0], (UserData{4, 50, 1, 0, 132, 0}));
    EXPECT_EQ(records[1], (UserData{4, 50, 0, 0, 132, 0}));
    EXPECT_EQ(piano_->getData(), Bytes{});  // nothing pending: an empty buffer
}

TEST_F(PianoPluginTest, KeyLinkPressPlaysTintsAndRecordsReleaseStopsAtOnce) {
    // A message reads status, note, velocity: 144 presses and 128 releases. The key number is the
    // note minus 43, so note 60 is key 17 and note 20 further down would be key -23.
    piano_->keyLinkMessage("144,60,100");
    // The channel is fetched while the key is down and kept, so that the check after the release
    // looks at the very sound that this press started.
    const auto channel = piano_->channel();
    ASSERT_TRUE(channel);
    ASSERT_TRUE(piano_->sp());
    EXPECT_EQ(piano_->sp()->name(), "16");
    EXPECT_EQ(piano_->sp()->colorTransform().blueMultiplier, 0);
    const auto tree = nlohmann::json::parse(stage_.dump());
    const auto tinted = keyNamed(tree, "16");
    EXPECT_EQ(tinted["colorTransform"]["greenMultiplier"], 0);
    EXPECT_EQ(tinted["colorTransform"]["alphaMultiplier"], 0.5);
    EXPECT_FALSE(keyNamed(tree, "17").contains("colorTransform"));  // the identity is left out
    piano_->keyLinkMessage("176,64,127");  // not a key: nothing happens
    piano_->keyLinkMessage("144,20,100");  // key -23: ignored
    piano_->keyLinkMessage("128,60,0");
    EXPECT_FALSE(channel->active());
    EXPECT_TRUE(panel().Yan_yin->visible());
    EXPECT_EQ(drain(), (std::vector<UserData>{{17, 50, 1, 0, 132, 0}, {17, 50, 0, 0, 132, 0}}));
}

TEST_F(PianoPluginTest, KeyLinkReleaseWithSustainStopsTwoSecondsLater) {
    panel().yanyin_open();
    // Drops whatever switching sustain on has recorded, so that index 1 in the last check is the
    // release and index 0 the press.
    drain();
    piano_->keyLinkMessage("144,83");
    const auto channel = piano_->channel();
    piano_->keyLinkMessage("128,83");
    EXPECT_FALSE(panel().Yan_yin->visible());
    // The two advances bracket the delay to the millisecond: the sound is still active at 1999 ms
    // and stopped at 2000. The release record keeps the time 50 at which the message came, not the
    // time at which the sound ended.
    stage_.advance(1999);
    EXPECT_TRUE(channel->active());
    stage_.advance(1);
    EXPECT_FALSE(channel->active());
    EXPECT_EQ(drain().at(1), (UserData{40, 50, 0, 1, 132, 0}));
}

// Legato and chords: each key keeps its own sound and tint, wherever its notes come from.
TEST_F(PianoPluginTest, KeyLinkReleasesStopAndRestoreTheirOwnKeysOnly) {
    piano_->keyLinkMessage("144,60,100");  // key 17
    piano_->keyLinkMessage("144,62,100");  // key 19
    piano_->keyLinkMessage("144,64,100");  // key 21
    // All three channels are held from before the first release. Asking again later could return a
    // different state for a key, and the test has to follow these particular sounds to see that
    // each release stops its own.
    const auto k17 = piano_->channelOf(17), k19 = piano_->channelOf(19), k21 = piano_->channelOf(21);
    ASSERT_TRUE(k17 && k19 && k21);
    auto tinted = [&](int key) {
        return panel().key1->getSpByCode(std::uint32_t(key - 1))->colorTransform().greenMultiplier == 0;
    };
    EXPECT_TRUE(tinted(17) && tinted(19) && tinted(21)) << "the whole chord shows";
    piano_->keyLinkMessage("128,60,0");
    EXPECT_FALSE(k17->active());
    EXPECT_TRUE(k19->active() && k21->active());
    EXPECT_FALSE(tinted(17));
    EXPECT_TRUE(tinted(19) && tinted(21));
    panel().yanyin_open();  // a release with sustain lets its own key ring on, and restores it
    piano_->keyLinkMessage("128,62,0");
    EXPECT_FALSE(tinted(19));
    stage_.advance(2000);
    EXPECT_FALSE(k19->active());
    EXPECT_TRUE(k21->active());
}

TEST_F(PianoPluginTest, AStudentReplaysAChordAndItsReleasesKeyByKey) {
    // Two groups in one blob are both queued by a single update(). The first record, time 1,
    // arrives at stage time 50, which gives an offset of 49: the releases at 200 and 300 fall due
    // at 249 and 349, so both are past when the clock reaches 350.
    piano_->update(blobOf({{{17, 1, 1, 0, 132, 0}, {19, 1, 1, 0, 132, 0}, {21, 1, 1, 0, 132, 0}},
                           {{17, 200, 0, 0, 132, 0}, {19, 200, 0, 0, 132, 0}, {21, 300, 0, 0, 132, 0}}}));
    auto tint = [&](int key) { return panel().key1->getSpByCode(std::uint32_t(key - 1))->colorTransform(); };
    stage_.advance(100);
    for (int key : {17, 19, 21}) EXPECT_EQ(tint(key).greenMultiplier, 0) << key;
    stage_.advance(200);  // the releases are due
    EXPECT_EQ(piano_->queuedRecords(), 0u);
    for (int key : {17, 19, 21}) {
        EXPECT_EQ(tint(key), platform::ColorTransform()) << key;
        EXPECT_FALSE(piano_->channelOf(key)->active()) << key;
    }
}

TEST_F(PianoPluginTest, AKeyLinkNoteLeavesAScreenKeyBeingHeld) {
    const auto key = lowerMiddle(*panel().key1->getSpByCode(3));
    press(key);
    // The strip keeps channels for keys pressed on screen, apart from those the piano keeps for
    // key link notes. Here both are in use at once, and the link's release of key 17 must neither
    // restore nor silence key 4.
    const auto screenSound = panel().key1->channelOf(4);
    ASSERT_TRUE(screenSound);
    piano_->keyLinkMessage("144,60,100");
    piano_->keyLinkMessage("128,60,0");
    EXPECT_EQ(panel().key1->getSpByCode(3)->colorTransform().greenMultiplier, 0);
    release(key);
    stage_.advance(100);
    EXPECT_FALSE(screenSound->active()) << "the screen key's release was lost";
    const auto records = drain();
    // Four records in order of events: screen press, link press, link release, screen release. The
    // last one proves that the pointer's release still reached its key after the link note had
    // come and gone.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records.back(), (UserData{4, 50, 0, 0, 132, 0}));
}

// A passage of 8 notes a second, each held 100 ms, recorded by a teacher whose blobs
// reach the student every 100 ms: the student plays it in the time it took.
TEST_F(PianoPluginTest, AFastPassageIsReplayedAtItsOwnPace) {
    // Note n starts at 700000 + 125n and ends 100 ms later, so the last release is at 700000 + 23
    // * 125 + 100 = 702975, which is 2975 ms after the first press. The next note begins 25 ms
    // after a release, so several records can fall due within one tick.
    std::vector<UserData> passage;
    for (int note = 0; note < 24; ++note) {
        const double at = 700000 + note * 125;
        passage.push_back({double(30 + note % 12), at, 1, 0, 132, 0});
        passage.push_back({double(30 + note % 12), at + 100, 0, 0, 132, 0});
    }
    const double length = passage.back().Time - passage.front().Time;  // 2975 ms
    std::size_t sent = 0;
    double elapsed = 0;
    // Each round sends the records of the next 100 ms and then moves the clock by the same 100 ms,
    // so sender and replay advance together. The loop goes on after the last blob until the queue
    // is empty, and the limit of 10000 ms ends it if the queue never drains.
    while (sent < passage.size() || piano_->queuedRecords() > 0) {
        std::vector<UserData> blob;  // what the teacher recorded in the last 100 ms
        while (sent < passage.size() && passage[sent].Time < passage.front().Time + elapsed + 100)
            blob.push_back(passage[sent++]);
        if (!blob.empty()) piano_->update(blobOf({blob}));
        stage_.advance(100);
        elapsed += 100;
        ASSERT_LT(elapsed, 10000);
    }
    // The allowance of 300 ms over the passage's own length leaves room for the 100 ms blobs and
    // ticks, but not for a delay that grows with each note.
    EXPECT_LE(elapsed, length + 300) << "the passage took " << elapsed << " ms to replay";
}

TEST_F(PianoPluginTest, ALateStudentCatchesUpAtOnceAndHearsTheLiveNoteOnTime) {
    // Half a minute of history, then the teacher's live note 100 ms later.
    std::vector<UserData> history;
    for (int i = 0; i < 60; ++i) {
        history.push_back({40, 100000.0 + i * 500, 1, 1, 132, 0});
        history.push_back({40, 100000.0 + i * 500 + 250, 0, 1, 132, 0});
    }
    piano_->update(blobOf({history}));
    stage_.advance(100);
    EXPECT_EQ(piano_->queuedRecords(), 0u) << "history is caught up at once";
    EXPECT_FALSE(piano_->channel()) << "and is not heard: 60 sustained notes at once";
    // The last history record is at 129750, so this note follows it by 100 ms. Measured from the
    // first history record it would be due 29850 ms after the history arrived; being heard at the
    // next tick shows that catching up also moved the replay clock forward.
    piano_->update(blobOf({{{44, 129850, 1, 0, 132, 0}}}));
    stage_.advance(100);
    ASSERT_TRUE(piano_->channelOf(44));
    EXPECT_TRUE(piano_->channelOf(44)->active());
    EXPECT_EQ(piano_->queuedRecords(), 0u);
}

// Received records are outside input: their time and window width are bounded.
TEST_F(PianoPluginTest, ReceivedTimesAndWidthsAreBounded) {
    // Five days are 432,000,000 ms, which still fits the 32-bit integer of a record, so the value
    // reaches the replay code unchanged. The record behind it, key 42, shows whether the queue was
    // held up.
    const double days = 5 * 24 * 3600 * 1000.0;
    piano_->update(blobOf({{{40, 1000, 1, 0, 132, 0}, {40, 1000 + days, 0, 0, 132, 0}, {42, 1100, 1, 0, 132, 0}}}));
    stage_.advance(300);
    EXPECT_EQ(piano_->queuedRecords(), 0u) << "a time days ahead holds the queue";
    ASSERT_TRUE(piano_->channelOf(42));

    // Zero, negative and huge widths go in as settings records, with key number 0. Whatever the
    // width, at least 13 keys stay on the strip, the window is no wider than 493 and the piano no
    // wider than 8 * 441 = 3528.
    for (const double width : {0.0, -5.0, 2e9}) {
        piano_->update(blobOf({{{0, 0, 0, 0, width, 19}}}));
        stage_.advance(100);
        EXPECT_GE(panel().key1->keyCount(), 13u) << width;
        EXPECT_LE(panel().rect_width, 493) << width;
        EXPECT_LE(piano_->width(), 8 * 441) << width;
    }
}

TEST_F(PianoPluginTest, ReceivedSettingsApplyAtTheNextTickWhateverTheClock) {
    // Key number 0 marks a record that only carries settings. Its time of 0 is not compared with
    // the clock; with nothing ahead of it in the queue it is applied at the next tick. Position 85
    // makes code 15 the first key, and width 198 gives 36 keys.
    piano_->update(blobOf({{{0, 0, 0, 0, 198, 85}}}));
    EXPECT_TRUE(piano_->replaying());
    stage_.advance(100);
    EXPECT_EQ(panel().rect->x(), 85);
    EXPECT_EQ(panel().rect_width, 198);
    EXPECT_EQ(panel().key1->keyCount(), 36u);
    EXPECT_EQ(panel().key1->getChildAt(0)->name(), "15");
    stage_.advance(100);
    EXPECT_FALSE(piano_->replaying());
    EXPECT_TRUE(drain().empty());  // replay is not recorded again
}

TEST_F(PianoPluginTest, ReceivedSustainReachesTheStudentsStrip) {
    piano_->update(blobOf({{{0, 0, 0, 1, 132, 0}}}));
    stage_.advance(100);
    EXPECT_EQ(panel().yanyin_radio, 1);
    EXPECT_FALSE(panel().Yan_yin->visible());
    EXPECT_EQ(panel().key1->yanyin(), 1);
}

TEST_F(PianoPluginTest, KeyRecordsKeepTheTeachersRhythmOnThisClock) {
    stage_.advance(950);  // this clock: 1000; the teacher's counts from another start
    piano_->update(blobOf({{{17, 500000, 1, 0, 132, 0}, {17, 500250, 0, 0, 132, 0}, {0, 0, 0, 0, 198, 85}}}));
    // The offset is this clock at arrival minus the time of the first key record. Adding it to a
    // record's time gives the local due time: 500250 + (1000 - 500000) = 1250 for the release,
    // which then plays at the 1300 tick.
    ASSERT_EQ(piano_->replayClock().offset(), 1000 - 500000);

    stage_.advance(100);  // 1100: the first is due at once
    const auto channel = piano_->channel();
    ASSERT_TRUE(channel);
    EXPECT_EQ(piano_->sp()->name(), "16");
    EXPECT_EQ(piano_->queuedRecords(), 2u);
    // The queue is strictly in order: the settings record has no time to wait for, yet it stays
    // behind the release that is not due. Applying it early would change the strip under a key
    // still sounding.
    stage_.advance(100);  // 1200: the release waits for 1250, and the settings behind it
    EXPECT_TRUE(channel->active());
    EXPECT_EQ(piano_->queuedRecords(), 2u);
    EXPECT_EQ(panel().rect_width, 132);
    stage_.advance(100);  // 1300: the release, and the settings behind it at the same tick
    EXPECT_FALSE(channel->active());
    EXPECT_EQ(panel().rect_width, 198);
    EXPECT_EQ(piano_->queuedRecords(), 0u);

    // A later stream keeps the offset: its record is due 1000 ms after the first one.
    piano_->update(blobOf({{{30, 501000, 1, 0, 198, 85}}}));
    // The record is due at 501000 - 499000 = 2000, so it is still queued at 1900 and gone by 2100.
    stage_.advance(600);  // 1900
    EXPECT_EQ(piano_->queuedRecords(), 1u);
    stage_.advance(200);  // 2100
    EXPECT_EQ(piano_->queuedRecords(), 0u);
}

TEST_F(PianoPluginTest, CloseRemovesTheDisplayHereAndOnTheStudentsCopy) {
    piano_->setupTeach();
    int closes = 0;
    piano_->addEventListener(PianoPlugin::CLOSE, [&](platform::Event&) { ++closes; });
    stage_.advance(100);
    click(lowerMiddle(*piano_->Btn_close()));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(piano_->numChildren(), 0);
    const auto records = drain();
    ASSERT_EQ(records.size(), 1u);
    // Key number -1 is the close record, stamped 50 + 100 = 150. Sent to another copy below, it
    // clears that copy's display too, and that copy records nothing of its own.
    EXPECT_EQ(records[0], (UserData{-1, 150, 0, 0, 132, 0}));

    auto student = std::make_shared<PianoPlugin>();
    stage_->addChild(student);
    student->update(blobOf({records}));
    stage_.advance(100);
    EXPECT_EQ(student->numChildren(), 0);
    EXPECT_EQ(student->getData(), Bytes{});
}

TEST_F(PianoPluginTest, AMalformedBlobQueuesNothing) {
    // One byte short, the last integer cannot be read. The queue must stay empty after the throw,
    // so update() may not queue part of a blob before the whole of it has been read.
    Bytes cut = blobOf({{{17, 1, 1, 0, 132, 0}}});
    cut.pop_back();
    EXPECT_THROW(piano_->update(cut), platform::Error);
    EXPECT_EQ(piano_->queuedRecords(), 0u);
    piano_->update({});
    EXPECT_FALSE(piano_->replaying());
}

// A key link service in the test: a listening socket on a loopback port.
class ListeningSocket {
public:
    ListeningSocket() = default;
    explicit ListeningSocket(int port) : listener_(platform::testing::LoopbackListener::Mode::Listening, port) {}
    ~ListeningSocket() { closePeer(); }
    void closePeer() {
        // The descriptor is reset after closing, so a second call, such as the one from the
        // destructor, does nothing.
        if (peer_ >= 0) ::close(peer_);
        peer_ = -1;
    }
    int port() const { return listener_.port(); }
    // Accepts the piano and reads its greeting, running the loop meanwhile.
    std::string acceptGreeting() {
        std::string greeting;
        platform::EventLoop::get().runUntil(
            [&] {
                // A zero wait and a non-blocking peer keep this condition from stalling the loop,
                // because the piano's own end of the connection runs on that same loop. The
                // greeting may come in pieces, so bytes are collected until there are 7.
                if (peer_ < 0) peer_ = listener_.accept(std::chrono::milliseconds(0), SOCK_NONBLOCK);
                char bytes[16];
                const ssize_t got = peer_ >= 0 ? ::recv(peer_, bytes, sizeof bytes, 0) : -1;
                if (got > 0) greeting.append(bytes, std::size_t(got));
                return greeting.size() >= 7;
            },
            10000);
        return greeting;
    }
    // Needs a peer, so acceptGreeting() comes first. The fatal check works only because the
    // function returns void, and a failure leaves this function, not the test that called it.
    void send(const std::string& text) { ASSERT_EQ(::send(peer_, text.data(), text.size(), 0), ssize_t(text.size())); }

private:
    platform::testing::LoopbackListener listener_;
    int peer_ = -1;
};

TEST_F(PianoPluginTest, TheTeachersKeyLinkGreetsAndPlaysEveryMessageOfARead) {
    ListeningSocket service;
    piano_->setKeyLinkPort(service.port());
    piano_->setupTeach();
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end. The two bytes before "Hello" hold its length, 5.
    EXPECT_EQ(service.acceptGreeting(), std::string("\x00\x05Hello", 7));
    // Three messages in one write: each one is handled; the control change is not a key.
    service.send("144,60,100\n176,64,127\n128,60,0\n");
    platform::EventLoop::get().runUntil([&] { return piano_->pendingRecords() >= 2; }, 10000);
    const auto records = drain();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].key_name1, 17);
    EXPECT_EQ(records[0].radio, 1);
    EXPECT_EQ(records[1].radio, 0);
}

TEST_F(PianoPluginTest, TheKeyLinkIsTriedAgainUntilAServiceIsThereAndItsStateIsShown) {
    auto& loop = platform::EventLoop::get();
    const int port = platform::testing::freeLoopbackPort();
    piano_->setKeyLinkPort(port);
    piano_->setupTeach();
    // A condition that is never true simply runs the loop for the given time, here long enough for
    // the refused connection to be reported.
    loop.runUntil([] { return false; }, 100);  // refused: nothing listens yet
    ASSERT_TRUE(piano_->keyLinkState());
    EXPECT_EQ(piano_->keyLinkState()->text(), PianoPlugin::kKeyLinkDown);
    EXPECT_EQ(piano_->keyLinkState()->x(), 860 - 150);

    auto service = std::make_unique<ListeningSocket>(port);  // keylink starts after the piano
    // Retries are timed by the stage clock, so the first one needs this advance; running the loop
    // alone would not bring it about. That is also why the record below is stamped 50 +
    // kFirstRetryMs.
    stage_.advance(KeyLinkClient::kFirstRetryMs);
    EXPECT_EQ(service->acceptGreeting(), std::string("\x00\x05Hello", 7));
    loop.runUntil([&] { return piano_->keyLinkConnected(); }, 10000);
    EXPECT_EQ(piano_->keyLinkState()->text(), PianoPlugin::kKeyLinkUp);
    // A message cut between two reads is still one message.
    service->send("144,6");
    // Running the loop between the two sends lets the piano read "144,6" by itself. Handled as it
    // stands, that piece would be note 6, outside the keyboard, and the press of key 17 would be
    // missing.
    loop.runUntil([] { return false; }, 50);
    service->send("0,100\n");
    loop.runUntil([&] { return piano_->pendingRecords() >= 1; }, 10000);
    EXPECT_EQ(drain(), (std::vector<UserData>{{17, 50 + KeyLinkClient::kFirstRetryMs, 1, 0, 132, 0}}));

    // Destroying the service closes the accepted connection and the listening socket, which frees
    // the port for the next listener. The piano has to notice the loss before the clock is
    // advanced, or no retry would be waiting.
    service.reset();  // the service goes away, and comes back
    loop.runUntil([&] { return !piano_->keyLinkConnected(); }, 10000);
    EXPECT_EQ(piano_->keyLinkState()->text(), PianoPlugin::kKeyLinkDown);
    service = std::make_unique<ListeningSocket>(port);
    stage_.advance(KeyLinkClient::kFirstRetryMs);
    EXPECT_EQ(service->acceptGreeting().size(), 7u);
}

TEST_F(PianoPluginTest, WithoutAKeyLinkTheTeacherPlaysOn) {
    piano_->setKeyLinkPort(platform::testing::freeLoopbackPort());
    piano_->setupTeach();
    platform::EventLoop::get().runUntil([] { return false; }, 200);
    EXPECT_FALSE(piano_->keyLinkConnected());
    const auto key = lowerMiddle(*panel().key1->getSpByCode(3));
    click(key);
    // One click leaves a press and a release, so playing and recording on screen do not depend on
    // the connection.
    EXPECT_EQ(drain().size(), 2u);
}

}  // namespace
}  // namespace plugins::piano

namespace plugins::piano {
namespace {

// Notes arrive between pointer moves while the window is being dragged. The pointer ends 150 to
// the right of where it took hold, and on release the window snaps from 150 to 85, the start of an
// octave. A note that ended the drag would leave it at an earlier place.
TEST_F(PianoPluginTest, KeyLinkNotesDuringADragLeaveTheDragGoing) {
    press({155, 40});
    piano_->keyLinkMessage("144,60,100");
    stage_.input().pointerMove(205, 40);
    piano_->keyLinkMessage("128,60,0");
    stage_.advance(20);
    piano_->keyLinkMessage("144,60,100");
    stage_.input().pointerMove(255, 40);
    piano_->keyLinkMessage("128,60,0");
    stage_.input().pointerMove(305, 40);
    release({305, 40});
    EXPECT_EQ(panel().rect->x(), 85);  // 305 - 155: a window at 150
}

}  // namespace
}  // namespace plugins::piano

namespace plugins::piano {
namespace {

// A host that loads the piano from memory has no folder beside the module: it points the
// piano at the media through the member, and the piano is drawn again from there.
TEST(PianoMediaFolderTest, TheHostSetsTheFolderAndThePianoIsDrawnFromIt) {
    platform::testing::HeadlessStage stage;
    platform::testing::TempDir empty;
    // The folder belongs to PianoMedia and not to one piano, so it is set before the piano is
    // built, and a value set by one test is still there for the next.
    PianoMedia::setFolder(empty.path());
    auto piano = std::make_shared<PianoPlugin>();
    piano->setKeyLinkPort(platform::testing::freeLoopbackPort());
    stage->addChild(piano);
    piano->setupTeach();
    ASSERT_EQ(piano->Btn_close()->width(), 0) << "no pictures in an empty folder";
    // Counted after setupTeach(), so the teacher's close button is included. Setting the folder
    // rebuilds the parts, and an equal count together with the lookups by name shows that the new
    // ones took the old ones' places.
    const auto children = piano->numChildren();

    piano->set("mediaFolder", platform::Value(std::string(PIANO_MEDIA_DIR)));
    EXPECT_EQ(piano->get("mediaFolder").toString(), PIANO_MEDIA_DIR);
    EXPECT_GT(piano->Btn_close()->width(), 0);
    EXPECT_GT(piano->background()->height(), 0);
    EXPECT_EQ(piano->numChildren(), children) << "the old parts are replaced, not kept";
    EXPECT_EQ(piano->getChildByName("background"), piano->background());
    EXPECT_EQ(piano->getChildByName("Btn_close"), piano->Btn_close());
    EXPECT_EQ(piano->background()->storedWidth(), 894);
}

// A module loaded from memory has no media folder beside it: until its host names one the
// piano says nothing of its pictures, and once shown without one it says so once.
TEST(PianoMediaFolderTest, NoLinesForPicturesBeforeTheHostNamesTheFolder) {
    platform::testing::HeadlessStage stage;
    platform::testing::TempDir dir;
    platform::testing::LogCapture log;
    // The path lies inside a temporary folder made for this test, so searching the log for it
    // picks out lines about this folder and leaves other output aside.
    const std::string missing = dir.file("none").string();
    auto aboutMissing = [&] {
        std::vector<std::string> lines;
        for (const auto& line : log.lines())
            if (line.find(missing) != std::string::npos) lines.push_back(line);
        return lines;
    };
    PianoMedia::setFolder(missing);
    auto piano = std::make_shared<PianoPlugin>();
    // The loop must run before the folder is corrected, so that late failure reports have their
    // chance to appear in the log.
    platform::EventLoop::get().runUntil([] { return false; }, 100);  // sounds that fail to load report here
    piano->set("mediaFolder", platform::Value(std::string(PIANO_MEDIA_DIR)));
    stage->addChild(piano);
    EXPECT_EQ(aboutMissing(), std::vector<std::string>{});

    PianoMedia::setFolder(missing);
    auto lost = std::make_shared<PianoPlugin>();
    stage->addChild(lost);
    // Comparing the whole list checks both the wording and the count: a further line per picture
    // that names the folder would fail here.
    const std::string once = "[PianoPlugin] the media folder " + missing + " cannot be read";
    EXPECT_EQ(aboutMissing(), std::vector<std::string>{once});
}

}  // namespace
}  // namespace plugins::piano
