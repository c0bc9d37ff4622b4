// Movies: frames and wrap on the manual clock, frames of their own sizes, loading the
// descriptor and the sheet, malformed or missing files, and the element with its export.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DrawingContainer.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxFrameMovie.h"
#include "toolkit/bitmapui/LayoutReader.h"

namespace halvern::bitmapui::testing {
namespace {

// The frame number is stored in the green channel in steps of 25 from 20. Frame 7 gives 195, so
// eight frames fit into one byte. shownFrame reverses this.
std::uint32_t frameColour(int f) { return 0xFF000000u | std::uint32_t(20 + f * 25) << 8; }

// Eight 10 x 10 frames in a row, each of its own colour.
std::shared_ptr<platform::PixelBuffer> filmSheet() {
    // The sheet starts out transparent, and each frame fills its own cell from x = f * 10.
    auto sheet = std::make_shared<platform::PixelBuffer>(80, 10, true, 0);
    for (int f = 0; f < 8; ++f) sheet->fillRect({f * 10.0, 0, 10, 10}, frameColour(f));
    return sheet;
}

// Eight frames of 100 ms make one cycle 800 ms long. The timings in the tests rest on these
// numbers.
const char* kFilm = R"({"FrameWidth":10,"FrameHeight":10,"Frame":8,"Time":100,"Direction":1})";

class HxReelTest : public SkinTest {
protected:
    // Reads the frame back from the top left pixel: green 70 gives (70 - 20) / 25 = 2. The corner
    // belongs to a frame of any size, so this also works for the uv frames. -1 means that no
    // picture is shown.
    static int shownFrame(const HxReel& reel) {
        const auto& b = reel.shower()->bitmapData();
        if (!b) return -1;
        return int(((b->getPixel32(0, 0) >> 8) & 0xFF) - 20) / 25;
    }
    // Passing no container makes the reader build the element as it does for the layout editor,
    // with an editor handle. The result is null when the element is not an HxReel or derived from
    // it.
    std::shared_ptr<HxReel> build(const std::string& xml, bool editor = false) {
        const auto container = editor ? nullptr : std::make_shared<platform::DrawingContainer>();
        return std::dynamic_pointer_cast<HxReel>(
            LayoutReader::getCompoentByXML(platform::XmlDocument::parse(xml).root(), container));
    }
    // The sheet is always valid, so a test that passes broken text breaks the descriptor alone.
    void writeFilm(const std::string& path, const std::string& json) {
        writeFile(path + ".json", json);
        writePng(path + ".png", *filmSheet());
    }
};

TEST_F(HxReelTest, FramesAdvanceEveryFrameTimeAndWrapAfterTheLast) {
    const auto reel = std::make_shared<HxReel>();
    reel->setupResAndJson(filmSheet(), kFilm);
    EXPECT_EQ(shownFrame(*reel), 0);
    // 250 ms lies in the third frame time, 200 to 300, so two steps are made within one advance.
    advance(250);
    EXPECT_EQ(shownFrame(*reel), 2);
    advance(540);  // 790 ms
    EXPECT_EQ(shownFrame(*reel), 7);
    advance(10);  // 800 ms: frame 8 does not exist, the cycle restarts
    EXPECT_EQ(shownFrame(*reel), 0);
    // The new cycle counts from the wrap at 800 ms. 80 ms is short of a frame time, and the next
    // 20 ms complete it.
    advance(80);
    EXPECT_EQ(shownFrame(*reel), 0);
    advance(20);  // 100 ms into the new cycle
    EXPECT_EQ(shownFrame(*reel), 1);
    // A new descriptor restarts from frame 0.
    reel->setupResAndJson(filmSheet(), kFilm);
    // No time passes after the second setup, so frame 0 comes from the setup itself and not from
    // another wrap.
    EXPECT_EQ(shownFrame(*reel), 0);
    EXPECT_TRUE(reel->playing());
}

TEST_F(HxReelTest, UvEntriesGiveEachFrameItsOwnSizeAndAMissingOneTheCell) {
    const auto reel = std::make_shared<HxReel>();
    // Three frames but two uv entries: the third frame falls back to FrameWidth and FrameHeight.
    reel->setupResAndJson(filmSheet(), R"({"FrameWidth":10,"FrameHeight":10,"Frame":3,"Time":100,
        "uv":[{"width":4,"height":6},{"width":10,"height":3}]})");
    EXPECT_EQ(reel->shower()->bitmapData()->width(), 4);
    EXPECT_EQ(reel->shower()->bitmapData()->height(), 6);
    advance(100);
    EXPECT_EQ(reel->shower()->bitmapData()->width(), 10);
    EXPECT_EQ(reel->shower()->bitmapData()->height(), 3);
    // A frame's own size changes how much is cut, not where. Frame 1 still starts at one cell
    // width although frame 0 is 4 wide.
    EXPECT_EQ(shownFrame(*reel), 1);  // cut at x = 10
    advance(100);
    EXPECT_EQ(reel->shower()->bitmapData()->width(), 10);
    EXPECT_EQ(reel->shower()->bitmapData()->height(), 10);
    EXPECT_EQ(shownFrame(*reel), 2);
    // 300 ms is three frame times, so the cycle restarts and the size must go back to 4 along with
    // the picture.
    advance(100);  // wraps: frame 0 at its own size again
    EXPECT_EQ(reel->shower()->bitmapData()->width(), 4);
}

TEST_F(HxReelTest, LoadsTheDescriptorThenTheSheetAndPlays) {
    writeFilm("anim/film", kFilm);
    // The src has no extension. It serves for both the .json descriptor and the .png sheet, and is
    // recorded in this short form.
    const auto reel = build("<HxReel src='anim/film' zoom='2'/>");
    ASSERT_TRUE(reel);
    bool complete = false;
    // The listener is added after build has returned, so the test relies on loading finishing
    // later, while waitFor runs.
    reel->addEventListener("complete", [&](platform::Event&) { complete = true; });
    waitFor([&] { return complete; });
    EXPECT_TRUE(reel->playing());
    EXPECT_EQ(shownFrame(*reel), 0);
    // The zoom is checked after one more frame, so the scale need not be set by the time complete
    // is sent.
    tick();
    EXPECT_EQ(reel->scaleX(), 2);
    EXPECT_EQ(reel->recordedSrc(), "anim/film");
}

TEST_F(HxReelTest, MissingOrMalformedFilesAreLoggedAndShowNothing) {
    // A descriptor without a sheet: loading gets past the first file and fails on the second.
    writeFile("anim/nosheet.json", kFilm);
    writeFilm("anim/bad", "{\"Frame\":");
    // Valid JSON, but an array and not an object. No log line is expected for it.
    writeFilm("anim/list", "[1, 2]");
    struct Case {
        std::string src, line;
    };
    const std::vector<Case> cases = {
        {"anim/none", "无法加载素材： anim/none.json"},
        {"anim/nosheet", "无法加载素材： anim/nosheet.png"},
        {"anim/bad", "角色素材anim/bad所需要的配置文件格式不正确。"},
        {"anim/list", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        const auto reel = build("<HxReel src='" + c.src + "' zoom='1'/>");
        bool settled = false;
        reel->addEventListener("complete", [&](platform::Event&) { settled = true; });
        // The wait ends on complete or on the expected log line. The case without a line is kept
        // out of the log search and has to end by complete. Each line names its own src, so one
        // from an earlier case cannot end a later wait.
        waitFor([&] { return settled || (!c.line.empty() && log().contains(c.line)); });
        EXPECT_FALSE(reel->playing());
        EXPECT_EQ(reel->shower()->bitmapData(), nullptr);
    }
}

TEST_F(HxReelTest, FrameMovieSavesItselfAsAReel) {
    // The src holds an escaped ampersand, which must be decoded on reading and escaped again on
    // writing.
    const auto movie = build("<HxFrameMovie name='m' src='anim/f&amp;b'/>", true);
    ASSERT_TRUE(std::dynamic_pointer_cast<HxFrameMovie>(movie));
    EXPECT_EQ(movie->zoom(), 0);  // no zoom attribute
    ASSERT_TRUE(movie->editorHandle());
    // The element is written under the name HxReel, so an HxFrameMovie comes back as a plain reel.
    // The missing zoom is written out as 0.
    const std::string xml = "<HxReel  name='m' relx='' rely='' x='0' y='0' moveAction='0'  src='anim/f&amp;b' zoom='0'/>\n";
    EXPECT_EQ(movie->parseToXML(), xml);
    // Built with a container this time. The text must come out unchanged although the class
    // differs.
    const auto again = build(xml);
    EXPECT_EQ(again->className(), "HxReel");
    EXPECT_EQ(again->parseToXML(), xml);
}

TEST_F(HxReelTest, FrameMoviePlaysItsSheetWithoutWaitingForADescriptorText) {
    const auto movie = std::make_shared<HxFrameMovie>();
    // The recorded src is what the log message below names.
    movie->recordSrc("x");
    movie->setMovie(std::make_shared<platform::Bitmap>(filmSheet()));
    EXPECT_TRUE(log().contains("角色素材x所需要的配置文件格式不正确。"));  // it tried, with no text
    const auto reel = std::make_shared<HxReel>();
    // A plain reel given a sheet alone does not play, unlike the frame movie above.
    // setupResAndJson hands it both parts.
    reel->setMovie(std::make_shared<platform::Bitmap>(filmSheet()));
    EXPECT_FALSE(reel->playing());
}

}  // namespace
}  // namespace halvern::bitmapui::testing
