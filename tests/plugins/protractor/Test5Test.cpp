/*
 * Drives the protractor plug-in on a headless stage and checks what it draws, labels, records and
 * replays. A local measurement is a fixed sequence: the first press sets the vertex, the second
 * the first arm, moves then measure and record, and a third press ends it. Recorded moves leave
 * through getData, which empties the pending list, while update queues given records for replay on
 * a timer that the tests drive with stage_.advance. Both paths write the same label and layers, so
 * the tests also check that a replay leaves the local sequence alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Error.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/InputInjector.h"
#include "plugin_sdk/BlobWriter.h"
#include "plugins/protractor/Test5.h"

namespace plugins::protractor {
namespace {

using platform::Bytes;
using platform::Point;

// Builds the input of update: the groups lie back to back, each a record count followed by six
// integers per record (vertex x and y, first arm x and y, pointer x and y). A group without
// records is just a count of zero.
Bytes groups(const std::vector<std::vector<Test5::Record>>& groups) {
    plugin_sdk::BlobWriter writer;
    for (const auto& records : groups) {
        writer.writeInt(static_cast<std::int32_t>(records.size()));
        for (const auto& record : records)
            for (std::int32_t value : record) writer.writeInt(value);
    }
    return writer.take();
}

// The protractor on a headless stage, placed away from the stage's origin so that the
// plug-in's own coordinates differ from the stage's.
class Test5Test : public ::testing::Test {
protected:
    static constexpr Point kOffset{40, 25};

    void SetUp() override {
        plugin_->setX(kOffset.x);
        plugin_->setY(kOffset.y);
        stage_->addChild(plugin_);
    }

    // Pointer input at points of the plug-in's own coordinates, each event alone (a
    // press without the move to its point), so that every recorded move is one made here.
    void press(Point p) { stage_.input().pointerDown(p.x + kOffset.x, p.y + kOffset.y); }
    void release(Point p) { stage_.input().pointerUp(p.x + kOffset.x, p.y + kOffset.y); }
    void move(Point p) { stage_.input().pointerMove(p.x + kOffset.x, p.y + kOffset.y); }

    // Walks the sequence up to the state in which moves are measured. It needs a plug-in still
    // waiting for its vertex, since an earlier press would shift the roles of these two. A failed
    // ASSERT_EQ leaves only this helper, and the calling test goes on.
    void startMeasuring(Point vertex, Point firstArm) {
        press(vertex);
        release(vertex);
        press(firstArm);
        release(firstArm);
        ASSERT_EQ(plugin_->step(), Test5::Step::Measuring);
    }

    // Takes the pending records out and decodes them; a second call right after gives none, so
    // keep the result if it is needed twice. After a count of 4 bytes, each record fills 24 bytes,
    // six big-endian integers of 4.
    std::vector<Test5::Record> drainRecords() {
        const auto blob = plugin_->getData();
        EXPECT_TRUE(blob);
        std::vector<Test5::Record> records;
        if (!blob || blob->size() < 4) return records;
        for (std::size_t at = 4; at + 24 <= blob->size(); at += 24) {
            Test5::Record record;
            for (int i = 0; i < 6; ++i) {
                const std::size_t b = at + 4 * i;
                // The bytes are widened to unsigned before the shifts so that a high byte does not
                // run into the sign bit of an int. The final cast brings negatives back: FF FF FF
                // EC becomes -20.
                record[i] = static_cast<std::int32_t>(std::uint32_t((*blob)[b]) << 24 | std::uint32_t((*blob)[b + 1]) << 16 |
                                                      std::uint32_t((*blob)[b + 2]) << 8 | (*blob)[b + 3]);
            }
            records.push_back(record);
        }
        EXPECT_EQ(blob->size(), 4 + 24 * records.size());
        return records;
    }

    Point labelAt() const { return {plugin_->lbl().x(), plugin_->lbl().y()}; }

    platform::testing::HeadlessStage stage_;
    // Built from stage_, so it must stay declared after it. Unlike press, release and move above,
    // it takes stage coordinates.
    platform::testing::InputInjector input_{stage_.stage()};
    std::shared_ptr<Test5> plugin_ = std::make_shared<Test5>();
};

// The expected labels fit directions taken from 0 to 360 degrees and subtracted without wrapping.
// The pointer (200, 0) lies at 315 and its arm at 0, which gives 315, while the pointer (200, 150)
// at 26.57 less its arm at 45 gives -18.43, shown as -18. The label drops the fraction, but the
// chord count for 108.43 is 109, and the negative angle has no chords.
struct WorkedCase {
    const char* name;
    Point firstArm;
    Point pointer;
    const char* label;
    std::size_t chords;
    std::optional<Point> labelPlace;  // nullopt: stays where it was
};

class Test5WorkedCaseTest : public Test5Test, public ::testing::WithParamInterface<WorkedCase> {};

// Vertex (100, 100) in every case.
TEST_P(Test5WorkedCaseTest, ShowsTheAngle) {
    const WorkedCase& c = GetParam();
    startMeasuring({100, 100}, c.firstArm);
    move({300, 300});  // somewhere else first, so that "kept where it was" is visible
    // Read between the two moves, because the case without a labelPlace is compared with it.
    const Point before = labelAt();
    move(c.pointer);

    EXPECT_EQ(plugin_->lbl().text(), c.label);
    EXPECT_EQ(plugin_->arc().size() - 3, c.chords);
    const Point expected = c.labelPlace.value_or(before);
    EXPECT_NEAR(labelAt().x, expected.x, 0.01);
    EXPECT_NEAR(labelAt().y, expected.y, 0.01);
    EXPECT_DOUBLE_EQ(plugin_->lbl().width(), plugin_->lbl().textWidth() + 4);
}

INSTANTIATE_TEST_SUITE_P(
    Protractor, Test5WorkedCaseTest,
    ::testing::Values(WorkedCase{"FortyFive", {200, 100}, {200, 200}, "45\u00B0", 45, Point{115.54, 103.54}},
                      WorkedCase{"ThreeFifteen", {200, 100}, {200, 0}, "315\u00B0", 315, std::nullopt},
                      WorkedCase{"MinusEighteen", {200, 200}, {200, 150}, "-18\u00B0", 0, Point{115.01, 105.77}},
                      WorkedCase{"HundredAndEight", {200, 150}, {50, 150}, "108\u00B0", 109, Point{93.01, 110.77}}),
    [](const auto& info) { return info.param.name; });

// The vertex comes from the press, not from the release at (150, 150), and moves before the second
// press add no record. Measuring starts with that press, without waiting for its release.
TEST_F(Test5Test, RecordsOnlyWhileMeasuringWithPositionsTruncated) {
    move({10, 10});
    press({100.9, 100.9});
    move({150, 150});
    release({150, 150});
    move({160, 160});
    EXPECT_TRUE(drainRecords().empty());  // the vertex and first arm are not recorded

    press({200.7, 100.2});
    move({199.6, 199.99});
    move({-20.5, 50.5});
    // Truncation goes toward zero: -20.5 is recorded as -20, where rounding down would give -21.
    const std::vector<Test5::Record> expected = {{100, 100, 200, 100, 199, 199}, {100, 100, 200, 100, -20, 50}};
    EXPECT_EQ(drainRecords(), expected);
    // The second arm is drawn to the exact pointer position: the layer reaches -20.5.
    EXPECT_DOUBLE_EQ(plugin_->lineLayer2().graphics().bounds(false)->left(), -20.5);

    press({300, 300});
    EXPECT_EQ(plugin_->step(), Test5::Step::Done);
    move({250, 250});
    press({260, 260});
    EXPECT_TRUE(drainRecords().empty());
    EXPECT_EQ(plugin_->lbl().text(), "202\u00B0");  // frozen at the last measured move
}

TEST_F(Test5Test, PressesCountAnywhereOnTheStage) {
    input_.click(10.5, 10.5);  // left of and above the plug-in
    input_.press(500, 10.5);   // the first arm
    input_.move(10.5, 400);
    ASSERT_EQ(drainRecords().size(), 1u);
    EXPECT_EQ(plugin_->get("StarPosX"), platform::Value(-29));  // -29.5, truncated toward zero
    EXPECT_EQ(plugin_->get("StarPosY"), platform::Value(-14));
}

TEST_F(Test5Test, DrawsTheFirstArmOnlyOnce) {
    EXPECT_TRUE(plugin_->lineLayer().graphics().empty());
    startMeasuring({100, 100}, {200, 150});
    const auto arm = plugin_->lineLayer().graphics().bounds(false);
    ASSERT_TRUE(arm);
    EXPECT_EQ(*arm, (platform::Rect{100, 100, 100, 50}));
    // Both points lie outside the arm's box, so drawing the arm again toward the pointer would
    // widen the bounds.
    move({50, 150});
    move({60, 170});
    EXPECT_EQ(plugin_->lineLayer().graphics().bounds(false), arm);
}

TEST_F(Test5Test, NothingPendingGivesTheCountZero) {
    EXPECT_EQ(plugin_->getData(), (Bytes{0, 0, 0, 0}));
    startMeasuring({100, 100}, {200, 100});
    move({200, 200});
    move({200, 210});
    EXPECT_EQ(plugin_->getData()->size(), 4u + 2 * 24);
    EXPECT_EQ(plugin_->getData(), (Bytes{0, 0, 0, 0}));
}

TEST_F(Test5Test, TwoGroupsQueueThreeRecordsReplayedEvery17Ms) {
    plugin_->update(groups({{{100, 100, 200, 100, 200, 200}},
                            {{100, 100, 200, 100, 200, 0}, {100, 100, 200, 150, 50, 150}}}));
    EXPECT_EQ(plugin_->queuedRecords(), 3u);
    EXPECT_TRUE(plugin_->replaying());

    // The first record is due at 17 ms, so nothing shows at 16. Each tick takes one record. The
    // queue is empty after the third tick, at 51 ms, but replaying turns false only on the fourth,
    // which finds nothing left.
    stage_.advance(16);
    EXPECT_EQ(plugin_->lbl().text(), "");
    stage_.advance(1);
    EXPECT_EQ(plugin_->lbl().text(), "45\u00B0");
    stage_.advance(17);
    EXPECT_EQ(plugin_->lbl().text(), "315\u00B0");
    stage_.advance(17);
    EXPECT_EQ(plugin_->lbl().text(), "108\u00B0");
    EXPECT_EQ(plugin_->arc().size() - 3, 109u);
    EXPECT_EQ(plugin_->queuedRecords(), 0u);
    stage_.advance(17);
    EXPECT_FALSE(plugin_->replaying());
    // Replay is not recorded again.
    EXPECT_EQ(plugin_->getData(), (Bytes{0, 0, 0, 0}));
    // Every replayed record drew its first arm on lineLayer.
    EXPECT_EQ(plugin_->lineLayer().graphics().bounds(false), (platform::Rect{100, 100, 100, 50}));
}

TEST_F(Test5Test, AnEmptyGroupStartsNoReplay) {
    plugin_->update({});
    plugin_->update(Bytes{0, 0, 0, 0});
    EXPECT_FALSE(plugin_->replaying());
}

TEST_F(Test5Test, ATruncatedBlobFailsWhole) {
    Bytes blob = groups({{{1, 2, 3, 4, 5, 6}}, {{7, 8, 9, 10, 11, 12}, {1, 1, 1, 1, 1, 1}}});
    // Cuts the last integer of the second group in half. The first group is complete, yet none of
    // it may stay queued when update throws.
    blob.resize(blob.size() - 2);
    EXPECT_THROW(plugin_->update(blob), platform::Error);
    EXPECT_EQ(plugin_->queuedRecords(), 0u);
    EXPECT_FALSE(plugin_->replaying());
}

TEST_F(Test5Test, ReplayDrawsOnTheSharedLayersWhileTheLocalSequenceGoesOn) {
    startMeasuring({100, 100}, {200, 100});
    move({200, 200});
    plugin_->update(groups({{{400, 400, 500, 400, 500, 300}}}));  // another vertex, -45 degrees
    stage_.advance(17);
    EXPECT_EQ(plugin_->lbl().text(), "315\u00B0");
    EXPECT_EQ(plugin_->step(), Test5::Step::Measuring);
    // Both first arms are on lineLayer now.
    EXPECT_EQ(plugin_->lineLayer().graphics().bounds(false), (platform::Rect{100, 100, 400, 300}));

    move({200, 200});  // the local measure goes on from its own vertex and arm
    EXPECT_EQ(plugin_->lbl().text(), "45\u00B0");
    const std::vector<Test5::Record> expected = {{100, 100, 200, 100, 200, 200}, {100, 100, 200, 100, 200, 200}};
    EXPECT_EQ(drainRecords(), expected);
}

TEST_F(Test5Test, OffTheStageItListensNoMore) {
    // Presses are heard through a listener on the stage itself, so leaving the stage must take it
    // off. Adding the plug-in again puts it back, and the sequence starts from the unchanged step.
    stage_->removeChild(*plugin_);
    input_.press(100, 100);
    EXPECT_EQ(plugin_->step(), Test5::Step::WaitingForVertex);
    EXPECT_FALSE(stage_->hasEventListener("mouseDown"));

    stage_->addChild(plugin_);
    input_.press(100, 100);
    EXPECT_EQ(plugin_->step(), Test5::Step::WaitingForRelease);
}

TEST_F(Test5Test, ReplaysBeforeBeingShown) {
    auto hidden = std::make_shared<Test5>();
    // This instance is never added to a stage, so its replay timer must not depend on being on
    // one.
    hidden->update(groups({{{100, 100, 200, 100, 200, 200}}}));
    stage_.advance(17);
    EXPECT_EQ(hidden->lbl().text(), "45\u00B0");
}

TEST_F(Test5Test, HasTheDesignSizeAndTheLayersInOrder) {
    EXPECT_EQ(plugin_->width(), 0);
    plugin_->setSize(0, 0);
    EXPECT_EQ(plugin_->width(), Test5::kDesignWidth);
    EXPECT_EQ(plugin_->height(), Test5::kDesignHeight);
    ASSERT_EQ(plugin_->numChildren(), 3);
    EXPECT_EQ(plugin_->getChildAt(0)->name(), "lbl");
    EXPECT_EQ(plugin_->getChildAt(1)->name(), "lineLayer");
    EXPECT_EQ(plugin_->getChildAt(2)->name(), "lineLayer2");
    EXPECT_EQ(plugin_->className(), "Test5");
    EXPECT_EQ(plugin_->sdkVersion(), 2);
}

}  // namespace
}  // namespace plugins::protractor
