#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Error.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/HeadlessStage.h"
#include "plugin_sdk/BlobWriter.h"
#include "plugins/convex_lens/TuTouJing.h"
#include "toolkit/bitmapui/HxBitmap.h"

namespace plugins::convex_lens {
namespace {

using platform::Bytes;

TEST(LensImageTest, ImagePlaceSizeAndKindForCandlePositions) {
    // y is the image's flame row: 22 px (the candle's flame height) times the magnification
    // -v / u above the axis at 255, so below it for an inverted image.
    struct Row {
        std::int32_t candleX, u, v;
        double x, y, scaleX, scaleY, alpha;
    };
    const Row rows[] = {
        {30, 382, 168, 595.07, 264.675, 0.4398, -0.8796, 1},
        {170, 242, 226, 640.22, 275.545, 0.9339, -1.8678, 1},
        {178, 234, 234, 646.5, 277, 1, -2, 1},  // at 2f: as large as the candle
        {294, 118, 13806, 11202.5, 2829, 117, -234, 1},
        {295, 117, 0, 438.5, 255, 0, 0, 0.5},
        {296, 116, -13572, -13133.5, -2319, -117, 234, 0.5},
        {380, 32, -44, 394.5, 224.75, -1.375, 2.75, 0.5},  // upright: the flame above the axis
        {412, 0, 0, 438.5, 255, 0, 0, 0.5},  // at the lens itself: no image, and no 0 / 0
    };
    for (const Row& row : rows) {
        const LensImage image = LensImage::forCandleAt(row.candleX);
        EXPECT_EQ(image.lensCentre, 425);
        EXPECT_EQ(image.candleCentre, row.candleX + 13);
        EXPECT_EQ(image.u, row.u) << row.candleX;
        EXPECT_EQ(image.v, row.v) << row.candleX;
        EXPECT_NEAR(image.x, row.x, 0.01) << row.candleX;
        EXPECT_NEAR(image.y, row.y, 0.01) << row.candleX;
        EXPECT_NEAR(image.scaleX, row.scaleX, 1e-4) << row.candleX;
        EXPECT_NEAR(image.scaleY, row.scaleY, 1e-4) << row.candleX;
        EXPECT_EQ(image.alpha, row.alpha) << row.candleX;
    }
}

TEST(LensImageTest, ACandleAnywhereInTheReceivedRangeIsComputedWithoutOverflow) {
    const LensImage right = LensImage::forCandleAt(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(right.candleCentre, 2147483660);
    EXPECT_EQ(right.u, 425 - 2147483660LL);
    EXPECT_EQ(right.v, 116);  // just inside f: a virtual image almost at the focus
    EXPECT_EQ(right.alpha, 0.5);
    const LensImage left = LensImage::forCandleAt(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(left.candleCentre, -2147483634);
    EXPECT_EQ(left.u, 425 + 2147483634LL);
    EXPECT_EQ(left.v, 117);  // far away: the image forms at the focus, a point
    EXPECT_EQ(left.alpha, 1);
    EXPECT_NEAR(left.y, 255, 1e-4);
}

class TuTouJingTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage_->addChild(bench_);
        stage_.advance(20);
    }
    // Positions follow one another without a count, so no positions means no bytes.
    static Bytes blobOf(std::initializer_list<std::int32_t> xs) {
        plugin_sdk::BlobWriter writer;
        for (std::int32_t x : xs) writer.writeInt(x);
        return writer.take();
    }

    platform::testing::HeadlessStage stage_;
    std::shared_ptr<TuTouJing> bench_ = std::make_shared<TuTouJing>();
};

TEST_F(TuTouJingTest, ShowsTheBenchAtItsFixedSize) {
    // The request has no effect: the bench keeps its own size.
    bench_->setSize(300, 200);
    EXPECT_EQ(bench_->width(), 900);
    EXPECT_EQ(bench_->height(), 800);
    EXPECT_EQ(bench_->sdkVersion(), 1);
    const std::pair<const char*, std::pair<double, double>> places[] = {
        {"LaZhu", {170, 233}}, {"HuaGui", {30, 315}}, {"_TuTouJing", {416, 205}}, {"_LaZhu", {638, 277}}};
    for (const auto& [name, at] : places) {
        const auto part = bench_->getChildByName(name);
        ASSERT_TRUE(part) << name;
        EXPECT_EQ(std::pair(part->x(), part->y()), at) << name;
    }
    EXPECT_EQ(bench_->LaZhu()->scaleY(), 2);
    // A starting state, not a computed one: for a candle at 170 the computation would give scaleY
    // -1.8678 and x 640.22.
    EXPECT_EQ(bench_->LaZhuImage()->scaleY(), -2);
    // Half of 27, cut to 13, is the candle's centre offset; half of 19, cut to 9, puts the lens
    // centre at 416 + 9 = 425. Pictures of other widths would no longer match those centres.
    EXPECT_EQ(bench_->LaZhu()->bitmapData()->width(), 27);  // what the computation assumes
    EXPECT_EQ(bench_->TuTouJingPicture()->bitmapData()->width(), 19);
}

TEST_F(TuTouJingTest, DraggingTheCandleRecordsEveryMoveAlongTheRail) {
    auto& input = stage_.input();
    input.pointerMove(180, 260);
    // Grabbed 10 right of the candle's x of 170, and that offset is kept for the whole drag:
    // pointer 205 puts the candle at 195. The hover before the press leaves no record.
    input.pointerDown(180, 260);
    input.pointerMove(190, 260);
    input.pointerMove(205, 250);
    input.pointerMove(210, 270);  // x 200; the rail keeps the candle at y 233
    input.pointerUp(210, 270);
    EXPECT_EQ(bench_->LaZhu()->x(), 200);
    EXPECT_EQ(bench_->LaZhu()->y(), 233);
    EXPECT_EQ(bench_->last().candleCentre, 213);
    EXPECT_EQ(bench_->getData(), blobOf({180, 195, 200}));
    // Reading takes the records away.
    EXPECT_EQ(bench_->getData(), Bytes{});

    input.pointerMove(500, 260);  // the drag is over: the candle stays
    input.pointerMove(211, 270);  // a move over it records its unchanged x again
    EXPECT_EQ(bench_->LaZhu()->x(), 200);
    EXPECT_EQ(bench_->getData(), blobOf({200}));
}

TEST_F(TuTouJingTest, ADragThatLeavesTheCandleEndsWhereTheButtonIsReleased) {
    auto& input = stage_.input();
    input.pointerDown(180, 260);  // grabbed 10 right of its x
    input.pointerMove(200, 260);
    input.pointerUp(150, 300);  // released without a move there: the candle is at 140
    EXPECT_EQ(bench_->LaZhu()->x(), 140);
    EXPECT_EQ(bench_->getData(), blobOf({190, 140}));

    input.pointerDown(150, 260);
    input.pointerMove(700, 260);  // far past the rail's end: the candle stops at 380
    input.pointerUp(700, 260);    // beside the candle
    input.pointerMove(250, 260);
    EXPECT_EQ(bench_->LaZhu()->x(), 380) << "the candle follows the pointer after the release";
    EXPECT_EQ(bench_->getData(), blobOf({380}));
}

TEST_F(TuTouJingTest, TheRailLimitsTheDrag) {
    auto& input = stage_.input();
    input.pointerMove(180, 260);
    input.pointerDown(180, 260);
    input.pointerMove(100, 260);  // grabbed 10 right of its x
    EXPECT_EQ(bench_->LaZhu()->x(), 90);
    // -50 - 10 would be -60, but the rail ends at 30.
    input.pointerMove(-50, 260);
    EXPECT_EQ(bench_->LaZhu()->x(), 30);
}

TEST_F(TuTouJingTest, ReplaysOnePositionEvery17Ms) {
    bench_->update(blobOf({100, 250}));
    EXPECT_TRUE(bench_->replaying());
    stage_.advance(17);
    EXPECT_EQ(bench_->LaZhu()->x(), 100);
    // The candle's centre is at 100 + 13 = 113.
    EXPECT_EQ(bench_->last().u, 425 - 113);
    stage_.advance(17);
    EXPECT_EQ(bench_->LaZhu()->x(), 250);
    // At 250 u is 162, more than 117, so the image is real and fully opaque.
    EXPECT_EQ(bench_->LaZhuImage()->alpha(), 1);
    EXPECT_TRUE(bench_->replaying());
    stage_.advance(17);
    EXPECT_FALSE(bench_->replaying());
    EXPECT_EQ(bench_->getData(), Bytes{});  // replay is not recorded

    bench_->update({});
    EXPECT_FALSE(bench_->replaying());
    // Seven bytes still hold the position 100 whole, but nothing of a broken blob is queued.
    Bytes cut = blobOf({100, 250});
    cut.pop_back();
    EXPECT_THROW(bench_->update(cut), platform::Error);
    EXPECT_EQ(bench_->queuedRecords(), 0u);
}

TEST_F(TuTouJingTest, ALateCopyShowsTheCandleWhereTheTeacherLeftItWithinASecond) {
    plugin_sdk::BlobWriter history;  // 20 s of dragging, received at once
    for (int i = 0; i < 1200; ++i) history.writeInt(30 + i % 350);
    history.writeInt(321);
    bench_->update(history.take());
    stage_.advance(1000);
    EXPECT_EQ(bench_->LaZhu()->x(), 321);
    EXPECT_EQ(bench_->queuedRecords(), 0u);
}

TEST_F(TuTouJingTest, AVirtualImageIsUprightMirroredAndHalfTransparent) {
    // u is 32 and v is -44, so x is 425 - 44 + 13.5 and scaleX is -44 / 32. The negative scaleX
    // mirrors the picture, the positive scaleY keeps it upright.
    bench_->showCandleAt(380);
    EXPECT_EQ(bench_->LaZhuImage()->x(), 394.5);
    EXPECT_EQ(bench_->LaZhuImage()->scaleX(), -1.375);
    EXPECT_EQ(bench_->LaZhuImage()->scaleY(), 2.75);
    EXPECT_EQ(bench_->LaZhuImage()->alpha(), 0.5);
}

}  // namespace
}  // namespace plugins::convex_lens
