/*
 * Tests the two directions of RecordReplay under a hand-driven clock: local records collect until
 * drain() turns them into a blob, and received blobs are queued and passed to a callback one
 * record at a time, 17 ms apart. The callback's answer decides whether a record leaves the queue.
 * The timer starts with the first queued record and stops on the first tick that finds the queue
 * empty. Expected times count from zero, the clock's value when a test begins.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/testing/ManualClockTest.h"
#include "plugin_sdk/BlobWriter.h"
#include "plugin_sdk/RecordReplay.h"

namespace plugin_sdk {
namespace {

using platform::Bytes;
using Record = BlobRecord<2>;

// Builds one counted group: the number of records, then two values for each. An empty list gives
// four zero bytes.
Bytes group(const std::vector<Record>& records) {
    BlobWriter writer;
    writer.writeInt(static_cast<std::int32_t>(records.size()));
    for (const Record& r : records) {
        writer.writeInt(r[0]);
        writer.writeInt(r[1]);
    }
    return writer.take();
}

// A two-value record replayed every 17 ms; what is applied is noted with its time.
class RecordReplayTest : public platform::testing::ManualClockTest {
protected:
    void SetUp() override {
        // This override replaces the base SetUp, so that one is called here, before the replay
        // that runs on its clock is made.
        ManualClockTest::SetUp();
        replay_.emplace(BlobLayout::CountedGroups, 17, [this](const Record& r) {
            // Noted before the answer is given, so a record that is held back appears once per
            // attempt.
            applied_.push_back({now(), r});
            // True lets the record go, false keeps it at the front. With holdUntil_ at 0 the
            // answer is true at once.
            return holdUntil_ <= now();
        });
    }

    std::optional<RecordReplay<2>> replay_;
    std::vector<std::pair<std::int64_t, Record>> applied_;
    std::int64_t holdUntil_ = 0;
};

TEST_F(RecordReplayTest, DrainingHandsOutEachRecordOnce) {
    replay_->record({1, 2});
    replay_->record({-3, 4});
    EXPECT_EQ(replay_->drain(), group({{1, 2}, {-3, 4}}));
    // Nothing is left, and this layout writes that as a zero count.
    EXPECT_EQ(replay_->drain(), (Bytes{0, 0, 0, 0}));
    replay_->record({5, 6});
    EXPECT_EQ(replay_->drain(), group({{5, 6}}));
}

TEST_F(RecordReplayTest, BlobsWithoutRecordsStartNoTimer) {
    replay_->receive({});
    EXPECT_FALSE(replay_->replaying());
    replay_->receive(group({}));
    EXPECT_FALSE(replay_->replaying());
    advance(100);
    EXPECT_TRUE(applied_.empty());
}

TEST_F(RecordReplayTest, UpdatesInQuickSuccessionReplayInOrderOnePerTick) {
    replay_->receive(group({{1, 0}, {2, 0}}));
    advance(5);
    // Arrives while the timer runs and does not restart it: the first tick stays at 17 instead of
    // moving to 22.
    replay_->receive(group({{3, 0}}));
    EXPECT_TRUE(replay_->replaying());
    advance(100);
    const std::vector<std::pair<std::int64_t, Record>> expected = {{17, {1, 0}}, {34, {2, 0}}, {51, {3, 0}}};
    EXPECT_EQ(applied_, expected);
    EXPECT_FALSE(replay_->replaying());  // the tick at 68 found the queue empty
}

TEST_F(RecordReplayTest, TheTimerStopsOnTheTickAfterTheLastRecordAndStartsAgain) {
    replay_->receive(group({{1, 0}}));
    // The tick at 17 takes the last record but leaves the timer on; the one at 34 finds nothing
    // and stops it.
    advance(17);
    EXPECT_TRUE(replay_->replaying());
    advance(17);
    EXPECT_FALSE(replay_->replaying());

    advance(10);  // at 44
    replay_->receive(group({{2, 0}}));
    // Reaches 60, one millisecond short of 44 + 17.
    advance(16);
    EXPECT_EQ(applied_.size(), 1u);
    advance(1);
    ASSERT_EQ(applied_.size(), 2u);
    EXPECT_EQ(applied_[1].first, 61);  // a full interval after the new start
}

TEST_F(RecordReplayTest, ATruncatedBlobFailsWholeAndQueuesNothing) {
    replay_->receive(group({{1, 0}}));
    // A count of 4 bytes and two records of 8 make 20. With 19 left, record {2, 0} is still
    // complete, yet it must not be queued either.
    Bytes truncated = group({{2, 0}, {3, 0}});
    truncated.pop_back();
    EXPECT_THROW(replay_->receive(truncated), platform::Error);
    EXPECT_EQ(replay_->queue().size(), 1u);  // the earlier record is still there, alone
    advance(100);
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0].second, (Record{1, 0}));
}

TEST_F(RecordReplayTest, ARecordHeldBackStaysInFrontAndTheOthersWait) {
    holdUntil_ = 50;
    replay_->receive(group({{1, 0}, {2, 0}}));
    // The ticks at 17 and 34 came before 50, so the first record was refused twice and both are
    // still queued.
    advance(40);
    ASSERT_EQ(replay_->queue().size(), 2u);
    EXPECT_EQ(replay_->queue().front(), (Record{1, 0}));
    advance(40);
    // Tried at 17 and 34, kept; taken at 51; the second one follows at 68.
    std::vector<std::int64_t> times;
    for (const auto& [at, record] : applied_) times.push_back(at);
    EXPECT_EQ(times, (std::vector<std::int64_t>{17, 34, 51, 68}));
    EXPECT_EQ(applied_.back().second, (Record{2, 0}));
    EXPECT_TRUE(replay_->queue().empty());
}

TEST_F(RecordReplayTest, AFailingReplayIsLoggedAndTheNextRecordStillComes) {
    // Plain records carry no count, so the eight bytes received below are the records 13 and 14.
    RecordReplay<1> replay(BlobLayout::RecordsOnly, 17, [this](const BlobRecord<1>& r) -> bool {
        if (r[0] == 13) throw platform::Error("unlucky");
        // Padded with a zero to fit the list of two-value records.
        applied_.push_back({now(), {r[0], 0}});
        return true;
    });
    replay.receive(Bytes{0, 0, 0, 13, 0, 0, 0, 14});
    advance(40);
    ASSERT_EQ(applied_.size(), 1u);
    // The failed record used up the tick at 17 and is not tried again; 14 comes at its usual time,
    // 34.
    EXPECT_EQ(applied_[0], (std::pair<std::int64_t, Record>{34, {14, 0}}));
    EXPECT_TRUE(log().contains("unlucky"));
}

}  // namespace
}  // namespace plugin_sdk
