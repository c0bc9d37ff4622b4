/*
 * Drives the extension's Star_Show_Toast call on the manual clock and judges it by the traces it
 * leaves: a log line, the children of the stage layer named "toasts", and rendered pixels. The
 * helpers look the layer up afresh on each call, because it goes away with its last toast and a
 * kept pointer would hide that. Expiry is checked to the millisecond, as advance() moves the clock
 * by exact amounts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ZDevFixture.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"

namespace platform::testing {
namespace {

class ToastTest : public ZDevFixture {
protected:
    // The code picks how long the toast stays: 1 gives 3500 ms, while 0 and the other values tried
    // below give 2000 ms.
    void toast(const std::string& message, int code = 0) { zdev().callFunction("Star_Show_Toast", {message, code}); }

    std::shared_ptr<DisplayContainer> layer() {
        return std::dynamic_pointer_cast<DisplayContainer>(stage().getChildByName("toasts"));
    }
    // An absent layer counts as zero here, so a test that must tell "no layer" from "empty layer"
    // asks layer() itself.
    int shown() {
        auto toasts = layer();
        return toasts ? toasts->numChildren() : 0;
    }
    // Toast boxes in stage space, oldest first.
    std::vector<Rect> boxes() {
        std::vector<Rect> result;
        if (auto toasts = layer())
            for (const auto& child : toasts->children()) result.push_back(child->getBounds(&stage()));
        return result;
    }
    // Every channel must be below 0x60, so a strong single colour such as 0xFF0000 does not pass
    // as dark.
    static bool isDark(std::uint32_t rgb) {
        return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60;
    }
    // Renders the stage anew on each call. The box is in stage space, so one taken earlier can
    // still be probed after its toast has gone.
    std::uint32_t pixelAt(const Rect& box) {
        return headless().render()->getPixel(int(box.x + box.width / 2), int(box.y + box.height / 2));
    }
};

TEST_F(ToastTest, MessageGoesToTheLog) {
    toast("主文件丢失，正在前往服务器下载……VEMO/VEMO.wexa", 1);
    EXPECT_NE(std::find(log().lines().begin(), log().lines().end(),
                        "[toast] 主文件丢失，正在前往服务器下载……VEMO/VEMO.wexa"),
              log().lines().end());
}

TEST_F(ToastTest, DarkBoxNearTheBottomCentre) {
    toast("截图地址：/home/user/screenshots/screenshot-1.png");
    auto all = boxes();
    ASSERT_EQ(all.size(), 1u);
    const Rect box = all[0];
    // 640 is the middle of the 1280 wide stage.
    EXPECT_NEAR(box.x + box.width / 2, 640, 1);
    EXPECT_GT(box.y, 400);
    EXPECT_LT(box.y + box.height, 800);
    EXPECT_GT(box.width, box.height);
    // Two pixels left of the box the stage is still white, so the box paints nothing outside the
    // bounds it reports.
    EXPECT_EQ(headless().render()->getPixel(int(box.x) - 2, int(box.y + box.height / 2)), 0xFFFFFFu);
    EXPECT_NE(headless().dump().find("截图地址：/home/user/screenshots/screenshot-1.png"), std::string::npos);
}

TEST_F(ToastTest, WhiteTextOnTheDarkBox) {
    toast("WWWWWWWWWW");
    const Rect box = boxes().at(0);
    auto image = headless().render();
    int dark = 0, light = 0;
    // The inset of 2 pixels leaves out the edge, where white from the stage could be counted as
    // text.
    for (int y = int(box.y) + 2; y < int(box.bottom()) - 2; ++y)
        for (int x = int(box.x) + 2; x < int(box.right()) - 2; ++x) {
            const std::uint32_t rgb = image->getPixel(x, y);
            // A bool adds 0 or 1. Shades between the two thresholds, such as smoothed glyph edges,
            // count for neither side.
            dark += isDark(rgb);
            light += ((rgb >> 16) & 0xFF) > 0xD0 && ((rgb >> 8) & 0xFF) > 0xD0 && (rgb & 0xFF) > 0xD0;
        }
    EXPECT_GT(dark, light) << "the box is dark";
    EXPECT_GT(light, 50) << "the text is white";
}

TEST_F(ToastTest, LongMessageWrapsWithinTheStage) {
    toast("short");
    std::string longer;
    for (int i = 0; i < 40; ++i) longer += "一段很长的提示信息 ";
    toast(longer);
    auto all = boxes();
    ASSERT_EQ(all.size(), 2u);
    const Rect wide = all[1];
    // 80% of the stage width is 1024; the extra 1 allows for rounding.
    EXPECT_LE(wide.width, 1280 * 0.8 + 1);
    EXPECT_GE(wide.x, 0);
    EXPECT_GT(wide.height, 2 * all[0].height) << "the long message takes several lines";
    EXPECT_GE(wide.y, 0);
}

TEST_F(ToastTest, GoesAfterTheTimeOfItsDurationCode) {
    // Codes other than 0 and 1 take the short time instead of failing.
    const std::pair<int, std::int64_t> cases[] = {{0, 2000}, {1, 3500}, {2, 2000}, {-1, 2000}};
    for (auto [code, ms] : cases) {
        SCOPED_TRACE("duration code " + std::to_string(code));
        toast("hello", code);
        // The bounds must be read while the toast is up; after expiry there is no child to ask.
        const Rect box = boxes().at(0);
        advance(ms - 1);
        EXPECT_EQ(shown(), 1);
        advance(1);
        EXPECT_EQ(shown(), 0);
        EXPECT_FALSE(layer()) << "the empty layer stays on the stage";
        EXPECT_EQ(pixelAt(box), 0xFFFFFFu);
    }
}

TEST_F(ToastTest, StaysAboveWhatIsAddedLater) {
    toast("above");
    auto cover = std::make_shared<DrawingContainer>();
    cover->graphics().beginFill(0xFF0000);
    cover->graphics().drawRect(0, 0, 1280, 800);
    stage().addChild(cover);
    // Inserting at index 0 shifts the children above it by one, so the layer must still be last
    // after both kinds of insertion.
    stage().addChildAt(std::make_shared<DrawingContainer>(), 0);
    ASSERT_TRUE(layer());
    EXPECT_EQ(stage().getChildIndex(*layer()), stage().numChildren() - 1);
    EXPECT_TRUE(isDark(pixelAt(boxes().at(0))));
}

TEST_F(ToastTest, LaterToastsStackUpwardsAndExpireOnTheirOwn) {
    toast("first", 1);
    advance(1000);
    toast("second", 0);
    auto all = boxes();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_LE(all[0].y + all[0].height, all[1].y) << "the older toast moves above the newer";

    advance(2000);  // the second one's 2000 ms are over, the first has 500 ms left
    all = boxes();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_GT(all[0].y, 600) << "the remaining toast moves down to the bottom place";
    advance(500);
    EXPECT_EQ(shown(), 0);
}

TEST_F(ToastTest, AtMostThreeAtOnceTheOldestMakesRoom) {
    // All four come at the same clock time, so the drop to three cannot be an expiry.
    for (int i = 1; i <= 4; ++i) toast("toast " + std::to_string(i), 1);
    EXPECT_EQ(shown(), 3);
    advance(3500);
    EXPECT_EQ(shown(), 0);
}

TEST_F(ToastTest, WithoutAStageOnlyTheLogLine) {
    dropStage();
    toast("nobody sees this");
    EXPECT_TRUE(log().contains("[toast] nobody sees this"));
    advance(5000);
}

TEST_F(ToastTest, DisposingTheContextTakesItsToastsDown) {
    toast("going", 1);
    ASSERT_EQ(shown(), 1);
    // The fixture still holds the context here, so dispose() itself must remove the layer, not the
    // release of the last pointer.
    zdev().dispose();
    EXPECT_FALSE(layer());
    advance(5000);  // the removal timer must be gone with the extension
    EXPECT_FALSE(layer());
}

}  // namespace
}  // namespace platform::testing
