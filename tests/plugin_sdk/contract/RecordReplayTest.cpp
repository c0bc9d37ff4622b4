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

// A two-value record replayed every 17 ms; what is applied is noted with its time. The
// timed replay reads a record's second value as the time it is due.
class RecordReplayTest : public platform::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        replay_.emplace(BlobLayout::CountedGroups, 17, noting());
        timed_.emplace(BlobLayout::CountedGroups, 17, noting(), [this](const Record& r) { return r[1] <= now(); });
    }
    RecordReplay<2>::Apply noting() {
        return [this](const Record& r) { applied_.push_back({now(), r}); };
    }
    std::vector<std::int64_t> appliedTimes() const {
        std::vector<std::int64_t> times;
        for (const auto& [at, record] : applied_) times.push_back(at);
        return times;
    }

    std::optional<RecordReplay<2>> replay_;
    std::optional<RecordReplay<2>> timed_;
    std::vector<std::pair<std::int64_t, Record>> applied_;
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

TEST_F(RecordReplayTest, TimedRecordsWaitInFrontAndEveryOneDueIsAppliedAtATick) {
    // Due at 50, 20 (behind the one that waits), 51 and 60: a passage faster than the ticks.
    timed_->receive(group({{1, 50}, {2, 20}, {3, 51}, {4, 60}, {5, 200}}));
    advance(40);
    ASSERT_EQ(timed_->queue().size(), 5u);
    EXPECT_EQ(timed_->queue().front(), (Record{1, 50}));
    advance(30);  // ticks at 51 and 68
    const std::vector<std::pair<std::int64_t, Record>> expected = {
        {51, {1, 50}}, {51, {2, 20}}, {51, {3, 51}}, {68, {4, 60}}};
    EXPECT_EQ(applied_, expected);
    advance(150);
    EXPECT_EQ(appliedTimes().back(), 204);
    EXPECT_TRUE(timed_->queue().empty());
}

TEST_F(RecordReplayTest, AnUntimedQueueNeverLagsMoreThanASecond) {
    // A copy joining late receives 500 records at once: it catches up within a second and
    // replays the last ones at the pace of the ticks.
    std::vector<Record> history;
    for (int i = 0; i < 500; ++i) history.push_back({i, 0});
    replay_->receive(group(history));
    advance(17);
    EXPECT_EQ(applied_.size(), 500u - 57u);
    EXPECT_EQ(applied_.back().second, (Record{442, 0}));
    advance(1000 - 17);
    ASSERT_EQ(applied_.size(), 500u);
    EXPECT_EQ(applied_.back(), (std::pair<std::int64_t, Record>{986, {499, 0}}));
    // Within the bound the pace is one record a tick.
    replay_->receive(group(std::vector<Record>(57, Record{7, 7})));
    advance(17);
    EXPECT_EQ(applied_.size(), 501u);
}

TEST_F(RecordReplayTest, AFailingReplayIsLoggedAndTheNextRecordStillComes) {
    RecordReplay<1> replay(BlobLayout::RecordsOnly, 17, [this](const BlobRecord<1>& r) {
        if (r[0] == 13) throw platform::Error("unlucky");
        applied_.push_back({now(), {r[0], 0}});
    });
    replay.receive(Bytes{0, 0, 0, 13, 0, 0, 0, 14});
    advance(40);
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0], (std::pair<std::int64_t, Record>{34, {14, 0}}));
    EXPECT_TRUE(log().contains("unlucky"));
}

}  // namespace
}  // namespace plugin_sdk
