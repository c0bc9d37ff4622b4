/*
 * Checks that a screenshot captures the stage, is saved as a numbered PNG in the documents
 * directory and is reported by path. The stage is captured during the call, but a worker writes
 * the file, so tests wait in real time for the report before they open the image. Failures arrive
 * as "Other" reports.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ZDevFixture.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/Directory.h"

namespace platform::testing {
namespace {

class ScreenshotTest : public ZDevFixture {
protected:
    void SetUp() override {
        // The base SetUp creates the stage that the square is added to.
        ZDevFixture::SetUp();
        auto square = std::make_shared<Shape>();
        square->graphics().beginFill(0x0000FF);
        square->graphics().drawRect(100, 200, 50, 50);
        stage().addChild(square);
    }

    // Takes a screenshot and waits for its report.
    Report shoot() {
        const std::size_t before = reports().size();
        zdev().callFunction("Star_ScreenShotStar");
        EXPECT_EQ(reports().size(), before) << "reported inside call()";
        EXPECT_TRUE(waitForReports(before + 1));
        // A timeout yields an empty report instead of a read past the end, so the caller's own
        // checks still run.
        return reports().size() > before ? reports()[before] : Report{};
    }
    std::string expectedPath(int n) const {
        return (documents_.path() / "screenshots" / ("screenshot-" + std::to_string(n) + ".png")).string();
    }
};

TEST_F(ScreenshotTest, WritesTheStageAsPngAndReportsItsPath) {
    const Report report = shoot();
    EXPECT_EQ(report.code, "Received_ScreenShot_Url");
    EXPECT_EQ(report.level, expectedPath(1));

    auto bytes = Directory::readOnly(documents_.path()).readFile("screenshots/screenshot-1.png");
    ASSERT_TRUE(bytes);
    auto image = ImageCodec::decode(*bytes);
    ASSERT_TRUE(image) << "not a PNG";
    EXPECT_EQ(image->width(), 1280);
    EXPECT_EQ(image->height(), 800);
    // The square covers x 100 to 150 and y 200 to 250, so (125, 225) is its centre and (90, 225)
    // lies ten pixels to its left on the white stage.
    EXPECT_EQ(image->getPixel(125, 225), 0x0000FFu);
    EXPECT_EQ(image->getPixel(90, 225), 0xFFFFFFu);
}

TEST_F(ScreenshotTest, NumbersCountOnPastExistingFiles) {
    EXPECT_EQ(shoot().level, expectedPath(1));
    EXPECT_EQ(shoot().level, expectedPath(2));

    // Numbering goes on from the highest number found, not the first gap: with 1, 2 and 7 present
    // the next is 8. Had x9 counted as a number, it would be 10.
    std::ofstream(documents_.file("screenshots/screenshot-7.png")) << "an older shot";
    std::ofstream(documents_.file("screenshots/screenshot-x9.png")) << "not ours";
    EXPECT_EQ(shoot().level, expectedPath(8));
    std::ifstream kept(documents_.file("screenshots/screenshot-7.png"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an older shot");
}

TEST_F(ScreenshotTest, DrawsTheStageAsItWasWhenAskedFor) {
    zdev().callFunction("Star_ScreenShotStar");
    stage().removeChildren();  // before the worker has written anything
    ASSERT_TRUE(waitForReports(1));
    auto image = ImageCodec::decode(*Directory::readOnly(documents_.path()).readFile("screenshots/screenshot-1.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixel(125, 225), 0x0000FFu);
}

TEST_F(ScreenshotTest, WithoutAStageReportsOther) {
    dropStage();
    zdev().callFunction("Star_ScreenShotStar");
    // No worker is involved here, so running the posted work is enough.
    deliver();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], (Report{"Other", "Star_ScreenShotStar: there is no stage to capture"}));
}

TEST_F(ScreenshotTest, UnwritableDocumentsReportOther) {
    // A file named like the folder makes saving fail.
    std::ofstream(documents_.file("screenshots")) << "a file where the folder should be";
    const Report report = shoot();
    EXPECT_EQ(report.code, "Other");
    EXPECT_TRUE(report.level.starts_with("Star_ScreenShotStar: the screenshot could not be saved"))
        << report.level;
}

}  // namespace
}  // namespace platform::testing
