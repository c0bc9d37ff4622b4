/*
 * Checks the default text font and the loading of a skin atlas through HxStyle. The atlas tests
 * write a description and, if wanted, its image below the application directory, start initUI, and
 * run the loop until a callback has recorded a result. The three callbacks write to fields of the
 * fixture, so a test that loads twice must empty ready in between.
 */
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ToolkitTest.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/manager/UiResource.h"
#include "toolkit/net/StepLoader.h"
#include "toolkit/util/UiData.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::Value;
using platform::ValueList;
using ::testing::ElementsAre;

class HxStyleTest : public ToolkitTest {
protected:
    // Describes one 8 by 8 region at (4, 4) of a 16 by 16 image that is red all over. Without
    // withImage only the description exists, so the request for the image fails.
    void writeAtlas(const std::string& src, bool withImage) {
        writeFile(src + ".xml",
                  "<data nameString='styletest' subUIResource='more'>"
                  "<res path='ui/a.png' name='ui/a.png' type='2' posx='4' posy='4' w='8' h='8' cutx1='1' cuty1='2' cutx2='3' cuty2='4'/>"
                  "</data>");
        if (!withImage) return;
        platform::PixelBuffer image(16, 16, true, 0xFFFF0000);
        const platform::Bytes png = platform::ImageCodec::encodePng(image);
        std::ofstream(appDir_->file(src + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    void init(const std::string& src) {
        HxStyle::initUI(
            src,
            Value([this](const ValueList& args) {
                // Joins the arguments with a semicolon after each, so one string pins both their
                // values and their number.
                std::string call;
                for (const auto& a : args) call += a.toString() + ";";
                ready.push_back(call);
            }),
            [this](std::uint32_t per) { progress.push_back(per); }, [this] { ++errors; });
    }

    std::vector<std::string> ready;
    std::vector<std::uint32_t> progress;
    int errors = 0;
};

TEST_F(HxStyleTest, TextFontFallsBackToTheHostDefault) {
    const std::string hostDefault = net::StepLoader::os() == net::StepLoader::OS_WIN ? "微软雅黑" : "华文黑体";
    EXPECT_EQ(HxStyle::defaultTextFont(), hostDefault);
    HxStyle::setDefaultTextFont("Noto Sans");
    EXPECT_EQ(HxStyle::defaultTextFont(), "Noto Sans");
    // An empty name is not stored as a font but brings the host default back.
    HxStyle::setDefaultTextFont("");
    EXPECT_EQ(HxStyle::defaultTextFont(), hostDefault);
}

TEST_F(HxStyleTest, InitUIBuildsTheAtlasAndServesTheSecondCallFromThePool) {
    writeAtlas("atlas/ui", true);
    init("atlas/ui");
    // Errors end the wait too, so a failed load shows up in the expectations below rather than as
    // a timeout.
    waitFor([&] { return !ready.empty() || errors > 0; });
    EXPECT_THAT(ready, ElementsAre("styletest;more;"));
    EXPECT_EQ(errors, 0);
    const auto entry = manager::UiResource::me().getUiData("ui/a.png", "styletest");
    ASSERT_TRUE(entry && entry->bitmapData);
    EXPECT_EQ(entry->bitmapData->width(), 8);
    EXPECT_EQ(entry->bitmapData->getPixel32(0, 0), 0xFFFF0000u);
    for (const auto per : progress) EXPECT_LE(per, 100u);

    // With the files gone, another read from disk would fail, so a second success must come from
    // what the first call kept.
    std::filesystem::remove_all(appDir_->file("atlas"));
    ready.clear();
    init("atlas/ui");
    EXPECT_THAT(ready, ElementsAre("styletest;more;"));  // before initUI returned: no transfer
}

TEST_F(HxStyleTest, MissingImageCallsOnErrorOnce) {
    writeAtlas("half", false);
    init("half");
    waitFor([&] { return errors > 0; });
    // The condition never holds, so the loop runs for its full time and a late second error or a
    // ready call would still be recorded.
    loop().runUntil([] { return false; }, 50);  // the description arrives too, and builds nothing
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(ready.empty());
}

}  // namespace
}  // namespace halvern::bitmapui::testing
