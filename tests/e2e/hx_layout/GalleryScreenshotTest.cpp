// The gallery rendered by hx-layout, decoded from its screenshot: the corners and edges of
// a window resized far beyond its skin repeat those of the window at its natural size, and
// the mirrored halves of the boxes and bars are their first halves reflected, pixel for
// pixel, with no seam at the joins. Positions and sizes are those of gallery.xml.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/TempDir.h"

namespace e2e {
namespace {

using platform::PixelBuffer;

// A pixel of the screenshot and the pixel it should equal.
using Mapping = std::function<std::pair<int, int>(int x, int y)>;

class GalleryScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static platform::testing::TempDir dir;
        const std::string shot = dir.file("gallery.png").string();
        const auto result = platform::testing::ChildProcess::run(
            {HX_LAYOUT_PATH, "--headless", "--root", TOOLKIT_ASSETS, "--atlas", "ui/uiresource", "--layout",
             "layouts/gallery.xml", "--frames", "5", "--screenshot", shot},
            {.withoutDisplay = true});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        std::ifstream in(shot, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string png = bytes.str();
        image_ = platform::ImageCodec::decode(platform::Bytes(png.begin(), png.end()));
    }
    static void TearDownTestSuite() { image_.reset(); }

    // Every pixel of the w x h area at (left, top) equals the one the mapping names (in
    // coordinates relative to source); reports the first that does not.
    static ::testing::AssertionResult matches(int left, int top, int w, int h, int sourceLeft, int sourceTop,
                                              const Mapping& map) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto [sx, sy] = map(x, y);
                const std::uint32_t got = image_->getPixel32(left + x, top + y);
                const std::uint32_t want = image_->getPixel32(sourceLeft + sx, sourceTop + sy);
                if (got != want)
                    return ::testing::AssertionFailure() << "at " << left + x << "," << top + y << std::hex << ": " << got
                                                         << " instead of " << want;
            }
        return ::testing::AssertionSuccess();
    }
    // The area is not plain stage background, so that a match means something.
    static bool drawn(int left, int top, int w, int h) {
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x)
                if (image_->getPixel(x, y) != 0xFFFFFF) return true;
        return false;
    }

    static std::shared_ptr<PixelBuffer> image_;
};

std::shared_ptr<PixelBuffer> GalleryScreenshotTest::image_;

TEST_F(GalleryScreenshotTest, LargeWindowRepeatsTheNaturalWindowsCellsAndKeepsItsCorners) {
    ASSERT_TRUE(image_);
    // windowNatural: (20, 20), 96 x 96; windowLarge: (416, 20), 840 x 300; grid 16..80.
    const int nx = 20, ny = 20, lx = 416, ly = 20, lw = 840, lh = 300;
    const auto same = [](int x, int y) { return std::pair{x, y}; };
    EXPECT_TRUE(drawn(lx, ly, 16, 16));
    EXPECT_TRUE(matches(lx, ly, 16, 16, nx, ny, same));                              // top-left corner
    EXPECT_TRUE(matches(lx + lw - 16, ly + lh - 16, 16, 16, nx + 80, ny + 80, same));  // bottom-right corner
    EXPECT_TRUE(matches(lx + lw - 16, ly, 16, 16, nx + 80, ny, same));                 // top-right corner
    EXPECT_TRUE(matches(lx + 16, ly, lw - 32, 16, nx + 16, ny,
                        [](int x, int y) { return std::pair{x % 64, y}; }));  // top edge, tiled
    EXPECT_TRUE(matches(lx, ly + 16, 16, lh - 32, nx, ny + 16,
                        [](int x, int y) { return std::pair{x, y % 64}; }));  // left edge, tiled
    EXPECT_TRUE(matches(lx + lw - 16, ly + 16, 16, lh - 32, nx + 80, ny + 16,
                        [](int x, int y) { return std::pair{x, y % 64}; }));  // right edge, tiled
}

TEST_F(GalleryScreenshotTest, MirrorBoxesReflectTheirQuarter) {
    struct Box {
        int x, y, w, h;
    };
    for (const Box& b : {Box{20, 340, 40, 40}, Box{80, 340, 160, 120}, Box{260, 340, 360, 200}}) {
        ASSERT_TRUE(drawn(b.x, b.y, 20, 20));
        const int w = b.w, h = b.h;
        // The right 20 columns are the left 20 reflected, over the whole height.
        EXPECT_TRUE(matches(b.x + w - 20, b.y, 20, h, b.x, b.y, [](int x, int y) { return std::pair{19 - x, y}; }))
            << b.w << " x " << b.h;
        // The bottom 20 rows are the top 20 reflected, over the whole width.
        EXPECT_TRUE(matches(b.x, b.y + h - 20, w, 20, b.x, b.y, [](int x, int y) { return std::pair{x, 19 - y}; }))
            << b.w << " x " << b.h;
    }
}

TEST_F(GalleryScreenshotTest, MirrorBarsReflectTheirCapAndTileTheMiddle) {
    // hbarLong: (740, 420), 500 x 24, cap 24. hbarShort: (740, 340), caps touching, 48 wide.
    ASSERT_TRUE(drawn(740, 420, 24, 24));
    EXPECT_TRUE(matches(740 + 500 - 24, 420, 24, 24, 740, 420, [](int x, int y) { return std::pair{23 - x, y}; }));
    EXPECT_TRUE(matches(740 + 24, 420, 500 - 48, 24, 740 + 24, 420, [](int x, int y) { return std::pair{x % 24, y}; }));
    EXPECT_TRUE(matches(740 + 24, 340, 24, 24, 740, 340, [](int x, int y) { return std::pair{23 - x, y}; }));
    // vbarTall: (690, 340), 24 x 200, cap 24.
    EXPECT_TRUE(matches(690, 340 + 200 - 24, 24, 24, 690, 340, [](int x, int y) { return std::pair{x, 23 - y}; }));
}

}  // namespace
}  // namespace e2e
