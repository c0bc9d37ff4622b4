// The convex-lens bench's image as a student sees it in plugin-host: placed where the lens
// forms it, drawn smoothly when magnified, and computed for any candle x a blob carries.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>

#include "HostProcess.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/TempDir.h"

namespace e2e {
namespace {

using platform::testing::TempDir;

class LensImageHostTest : public ::testing::Test {
protected:
    // A student's bench that receives one blob holding the candle x, then is dumped and
    // photographed.
    HostRun showCandleAt(std::uint32_t candleX) {
        char blob[16];
        std::snprintf(blob, sizeof blob, "%08x", candleX);
        writeFile(dir_.file("script.txt"), std::string("at 0 update ") + blob + "\nat 100 dump " + file("tree.json") +
                                               "\nat 100 screenshot " + file("shot.png") + "\n");
        return runHost({"--plugin", CONVEX_LENS_MODULE_PATH, "--role", "student", "--script", file("script.txt")});
    }
    nlohmann::json image() const { return named(nlohmann::json::parse(readFile(dir_.file("tree.json"))), "_LaZhu"); }
    std::shared_ptr<platform::PixelBuffer> shot() const {
        const std::string png = readFile(dir_.file("shot.png"));
        return platform::ImageCodec::decode(platform::Bytes(png.begin(), png.end()));
    }
    std::string file(const char* name) const { return dir_.file(name).string(); }

    TempDir dir_;
};

TEST_F(LensImageHostTest, TheImagesFlameStandsMagnifiedFromTheAxis) {
    // The candle's flame is 22 px above the axis (y 255); the image's flame row is 22·m
    // from it, m = -v/u: below for the inverted real image, above for the upright one.
    struct Case {
        std::uint32_t candleX;
        double flameY;
    };
    for (const Case c : {Case{178, 277},  // at 2f: m = -1
                         Case{235, 255 + 22.0 * 345 / 177}, Case{350, 255 - 22.0 * 131 / 62}}) {
        const HostRun host = showCandleAt(c.candleX);
        ASSERT_EQ(host.exitCode, 0) << host.err;
        EXPECT_NEAR(image()["y"].get<double>(), c.flameY, 0.01) << c.candleX;
    }
}

TEST_F(LensImageHostTest, TheMagnifiedImageIsDrawnSmoothly) {
    // At x 235 the image is 1.95 times as wide as the candle. Across its wax body the
    // colour runs through a gradient: scaled without smoothing, each source column would
    // be drawn twice, so neighbouring pixels would repeat.
    const HostRun host = showCandleAt(235);
    ASSERT_EQ(host.exitCode, 0) << host.err;
    const auto pixels = shot();
    ASSERT_TRUE(pixels);
    int repeats = 0;
    for (int x = 745; x < 773; ++x) repeats += pixels->getPixel32(x, 200) == pixels->getPixel32(x + 1, 200);
    EXPECT_LT(repeats, 5);
    EXPECT_NE(pixels->getPixel32(759, 200) & 0xFFFFFF, 0xFFFFFFu);  // the body is there
}

TEST_F(LensImageHostTest, ACandleAtTheEndsOfTheReceivedRangeHasAnImage) {
    for (const std::uint32_t x : {0x7FFFFFFFu, 0x80000000u}) {
        const HostRun host = showCandleAt(x);
        ASSERT_EQ(host.exitCode, 0) << host.err;
        EXPECT_NEAR(image()["y"].get<double>(), 255, 0.01) << x;  // an image at the focus, a point
    }
}

}  // namespace
}  // namespace e2e
