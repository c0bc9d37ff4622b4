// Characters: the file's forms (plain, compressed, foreign, module, damaged), frame
// cutting with uv placements and mirrored rows, the direction to row mapping of each
// driver mode, animation and still frames on the manual clock, and the export.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DrawingContainer.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/CharacterFile.h"
#include "toolkit/bitmapui/HxCharacter.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/utils/Direction.h"

namespace halvern::bitmapui::testing {
namespace {

using utils::Direction;

// Cell (row, column) of a 10 x 10 grid: red = row, green = column; the left half of
// each cell is darker in blue than the right, so that a mirrored frame can be told.
std::shared_ptr<platform::PixelBuffer> gridSheet(int rows, int columns) {
    auto sheet = std::make_shared<platform::PixelBuffer>(columns * 10, rows * 10, true, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Cell (2, 1) gets red 10 + 2 * 20 = 50 and green 30, which shown() turns back into
            // (2, 1). Steps of 20 fit a byte up to index 12, where the channel is 250.
            const std::uint32_t base = 0xFF000000u | std::uint32_t(10 + r * 20) << 16 | std::uint32_t(10 + c * 20) << 8;
            sheet->fillRect({c * 10.0, r * 10.0, 5, 10}, base | 0x40);
            sheet->fillRect({c * 10.0 + 5, r * 10.0, 5, 10}, base | 0xC0);
        }
    return sheet;
}

// Frame carries the column count and Direction the row count. A uvCount of 0 leaves the uv
// elements out, which gives a sheet without placements; entries that are written all have the
// offset (3, -4).
std::string descriptor(int rows, int columns, const std::string& mirrors = "", int uvCount = 0) {
    std::string xml = "<Role Frame='" + std::to_string(columns) + "' Direction='" + std::to_string(rows) +
                      "' FrameWidth='10' FrameHeight='10' Time='100' MirrorDir='" + mirrors + "'>";
    for (int i = 0; i < uvCount; ++i) xml += "<uv offX='3' offY='-4' width='10' height='10' x='0' y='0'/>";
    return xml + "</Role>";
}

struct Shown {
    int row, column;
    bool mirrored;
};

// Works out the cell from one pixel of the bitmap's own buffer: red 50 gives row (50 - 10) / 20 =
// 2. Flipping through scaleX leaves that buffer alone, so such mirroring is checked on bmd().
// Without a picture row and column are -1.
Shown shown(const HxCharacter& c) {
    const auto& b = c.bmd()->bitmapData();
    if (!b) return {-1, -1, false};
    const std::uint32_t left = b->getPixel32(0, 5);
    return {int(((left >> 16) & 0xFF) - 10) / 20, int(((left >> 8) & 0xFF) - 10) / 20, (left & 0xFF) == 0xC0};
}

class HxCharacterTest : public SkinTest {
protected:
    // Feeds a character directly, with no file and no waiting. A negative uvCount stands for one
    // placement per cell. The source and its document are locals, so the pointer given to
    // setSource is good only until this method returns.
    std::shared_ptr<HxCharacter> loaded(int rows, int columns, std::int32_t direction = 0, int uvCount = -1) {
        const std::string xml = descriptor(rows, columns, "", uvCount < 0 ? rows * columns : uvCount);
        const auto document = platform::XmlDocument::parse(xml);
        const HxCharacter::Source source{document.root(),
                                         HxCharacter::cutFrames(document.root(), *gridSheet(rows, columns))};
        auto c = std::make_shared<HxCharacter>();
        c->setDefaultDir(direction);
        c->setSource(&source);
        return c;
    }
    // src is pasted between single quotes, so the caller must escape an apostrophe in it. The cast
    // yields null when the reader returns another type.
    std::shared_ptr<HxCharacter> build(const std::string& src, const std::string& more = "") {
        return std::dynamic_pointer_cast<HxCharacter>(LayoutReader::getCompoentByXML(
            platform::XmlDocument::parse("<HxCharacter src='" + src + "' " + more + "/>").root(),
            std::make_shared<platform::DrawingContainer>()));
    }
    void writeBytes(const std::string& path, const platform::Bytes& bytes) {
        writeFile(path, std::string(bytes.begin(), bytes.end()));
    }
    // Ticks until the character's file has been taken (or refused).
    void settle() {
        // A loaded file logs a uvMode line, a foreign or module file a ReelKit line, an unreadable
        // or absent one the failure line. Waiting for a picture would not end for refused files.
        waitFor([this] {
            return log().contains("uvMode") || log().contains("ReelKit") || log().contains("无法加载角色素材");
        });
    }
};

TEST_F(HxCharacterTest, PlainAndCompressedFilesLoadAndOthersAreRefusedWithTheirLine) {
    const auto png = platform::ImageCodec::encodePng(*gridSheet(1, 4));
    const std::string xml = descriptor(1, 4);
    writeBytes("role/plain.hxc", CharacterFile::write(xml, png, false));
    writeBytes("role/packed.hxc", CharacterFile::write(xml, png, true));
    writeBytes("role/foreign.hxc", platform::Bytes{'G', 'I', 'F', '8', '9', 'a'});
    writeBytes("role/module.hxc", platform::Bytes{0x7F, 'E', 'L', 'F', 2, 1, 1});
    auto damaged = CharacterFile::write(xml, png, false);
    damaged[16] = 0x7F;  // a descriptor longer than the file
    writeBytes("role/damaged.hxc", damaged);
    // Three bytes are no picture, so the descriptor is sound here and the sheet is what fails. The
    // absent case below has no file written for it.
    writeBytes("role/nosheet.hxc", CharacterFile::write(xml, {1, 2, 3}, false));
    struct Case {
        std::string file;
        bool plays;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"plain", true, "This is not a uvMode graphics resource."},
        {"packed", true, "This is not a uvMode graphics resource."},
        {"foreign", false, "[ReelKit] 发现非ZuVOR标准的文件！！======================== role/foreign.hxc"},
        {"module", false, "[ReelKit] 角色文件是模块（含有代码），不予加载： role/module.hxc"},
        {"damaged", false, "无法加载角色素材role/damaged.hxc"},
        {"nosheet", false, "无法加载角色素材role/nosheet.hxc"},
        {"absent", false, "无法加载角色素材role/absent.hxc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // settle() looks at the whole log, so a line left from the case before would end the wait
        // too early.
        log().clear();
        // staticFrame -1 asks for animation; left out it would be 0, a still picture, and the
        // animating() check would fail for the files that load.
        const auto role = build("role/" + c.file + ".hxc", "staticFrame='-1'");
        settle();
        EXPECT_TRUE(log().contains(c.line));
        EXPECT_EQ(role->animating() && role->bmd()->bitmapData() != nullptr, c.plays);
        if (!c.plays) {
            std::vector<std::string> own;  // the loader's progress lines aside, nothing else happens
            for (const auto& line : log().lines())
                if (line.rfind("[stepLoader]", 0) != 0 && line.rfind("[StepLoader]", 0) != 0) own.push_back(line);
            EXPECT_EQ(own, std::vector<std::string>{c.line});
        }
    }
}

struct DirectionCase {
    int rows;
    std::int32_t direction;
    std::uint32_t mode;
    int row;
    bool mirrored;
};

class DirectionTest : public HxCharacterTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(DirectionTest, FacingUsesTheRowTheSheetHas) {
    const DirectionCase& d = GetParam();
    const auto c = loaded(d.rows, 3, d.direction);
    EXPECT_EQ(c->driverMode(), d.mode);
    EXPECT_EQ(c->renderDirection(), d.row);
    EXPECT_EQ(shown(*c).row, d.row);
    EXPECT_EQ(c->bmd()->scaleX(), d.mirrored ? -1 : 1);
    // The placement (3, -4) is mirrored about the component's origin: unflipped the frame spans x
    // 3 to 13, flipped with scaleX -1 at x -3 it spans -13 to -3. The vertical offset stays as it
    // is.
    EXPECT_EQ(c->bmd()->x(), d.mirrored ? -3 : 3);
    EXPECT_EQ(c->bmd()->y(), -4);
}

// With eight rows RIGHT has its own row 6, while a sheet of five rows shows it with row 2, the one
// for LEFT, flipped. A single row is row 0 for RIGHT too, again flipped.
INSTANTIATE_TEST_SUITE_P(
    Modes, DirectionTest,
    ::testing::Values(DirectionCase{1, Direction::RIGHT, HxCharacter::DRIVER_1, 0, true},
                      DirectionCase{4, Direction::LEFT_UP, HxCharacter::DRIVER_4, 1, false},
                      DirectionCase{4, Direction::RIGHT_DOWN, HxCharacter::DRIVER_4, 3, false},
                      DirectionCase{4, Direction::RIGHT_UP, HxCharacter::DRIVER_4, 2, false},
                      DirectionCase{5, Direction::RIGHT, HxCharacter::DRIVER_5, 2, true},
                      DirectionCase{5, Direction::UP, HxCharacter::DRIVER_5, 4, false},
                      DirectionCase{8, Direction::RIGHT, HxCharacter::DRIVER_8, 6, false},
                      DirectionCase{8, Direction::RIGHT_UP, HxCharacter::DRIVER_8, 5, false},
                      DirectionCase{8, Direction::DOWN, HxCharacter::DRIVER_8, 0, false}));

TEST_F(HxCharacterTest, WithoutPlacementsAMirroredFrameStaysWhereTheUnmirroredOneIs) {
    const auto c = loaded(5, 3, Direction::RIGHT, 0);
    EXPECT_EQ(c->bmd()->scaleX(), -1);
    // scaleX -1 alone would draw the frame from -10 to 0, so x is moved by the frame width of 10
    // to cover 0 to 10 again.
    EXPECT_EQ(std::pair(c->bmd()->x(), c->bmd()->y()), std::pair(10.0, 0.0));
    // Drawn flipped over the component's own first 10 pixels: the cell's light right half left.
    const auto drawn = rendered(*c, 10, 10);
    EXPECT_EQ(drawn->getPixel32(1, 5) & 0xFF, 0xC0u);
    EXPECT_EQ(drawn->getPixel32(8, 5) & 0xFF, 0x40u);
    c->setDefaultDir(Direction::LEFT);
    // Ten ticks of 20 ms cover two frame times of 100 ms, enough for the running animation to pick
    // up the new facing.
    tick(10);
    EXPECT_EQ(std::pair(c->bmd()->scaleX(), c->bmd()->x()), std::pair(1.0, 0.0));
}

// Five rows plus the two named in MirrorDir give seven. Copies are appended in the order named, so
// row 5 is row 1 flipped and row 6 is row 2 flipped. The space after the comma has to be
// tolerated.
TEST_F(HxCharacterTest, MirrorDirAppendsFlippedCopiesOfTheNamedRows) {
    const auto document = platform::XmlDocument::parse(descriptor(5, 2, "1, 2"));
    const auto library = HxCharacter::cutFrames(document.root(), *gridSheet(5, 2));
    ASSERT_EQ(library.size(), 7u);
    for (const auto& [copy, source] : {std::pair{5, 1}, std::pair{6, 2}}) {
        const auto& flipped = *library[copy][1];
        const auto& original = *library[source][1];
        EXPECT_EQ(flipped.getPixel32(0, 5), original.getPixel32(9, 5));
        EXPECT_EQ(flipped.getPixel32(9, 5), original.getPixel32(0, 5));
    }
    EXPECT_TRUE(log().contains("This is not a uvMode graphics resource."));
}

TEST_F(HxCharacterTest, UvPlacesFramesAndAMissingEntryForTheDirectionFallsBackToRowZero) {
    // uv only for row 0 (3 entries): facing Left (row 2) has none.
    const auto c = loaded(5, 3, Direction::LEFT, 3);
    // With 3 columns, row 2 would need uv entries 6 to 8; only 0 to 2 exist, so row 0 is shown
    // instead.
    EXPECT_TRUE(log().contains("[Reelkit]更换动作，新动作方向不足实现当前方向，调整为0"));
    EXPECT_EQ(c->renderDirection(), 0);
    EXPECT_EQ(shown(*c).row, 0);
    EXPECT_TRUE(log().contains("This is a uvMode graphics resource."));
}

TEST_F(HxCharacterTest, AnimatesOneFramePerFrameTimeAndStandsOnAStaticFrame) {
    const auto c = loaded(1, 5);
    EXPECT_TRUE(c->animating());
    EXPECT_EQ(c->totalFrame(), 4);
    std::vector<int> columns{shown(*c).column};
    for (int t = 0; t < 30; ++t) {  // 600 ms in 20 ms ticks
        tick();
        // Only changes are recorded. Six frame times of 100 ms fit into 600 ms, so the start
        // column is followed by six more entries, wrapping from 4 to 0.
        if (shown(*c).column != columns.back()) columns.push_back(shown(*c).column);
    }
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
    c->setStaticFrame(3);
    EXPECT_FALSE(c->animating());
    EXPECT_EQ(shown(*c).column, 3);
    tick(20);
    EXPECT_EQ(shown(*c).column, 3);
    c->setStaticFrame(9);  // beyond the row: no picture
    EXPECT_EQ(c->bmd()->bitmapData(), nullptr);
    c->setStaticFrame(-1);
    EXPECT_TRUE(c->animating());
    tick(10);
    EXPECT_NE(c->bmd()->bitmapData(), nullptr);
}

TEST_F(HxCharacterTest, TurningAStandingCharacterShowsTheNewRow) {
    const auto c = loaded(8, 3, Direction::DOWN);
    c->setStaticFrame(1);
    c->setDefaultDir(Direction::RIGHT);
    // No tick in between: a standing character has no frame change coming, so the turn has to
    // redraw at once.
    EXPECT_EQ(shown(*c).row, 6);
    EXPECT_EQ(shown(*c).column, 1);
}

TEST_F(HxCharacterTest, ExportsWithoutClassAndReadsBack) {
    const auto c = build("ro&apos;le.hxc", "defaultDir='-2' staticFrame='3' name='hero'");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->defaultDir(), Direction::RIGHT);
    // Compared character for character, so the attribute order and the double spaces are part of
    // the format; the input gives its attributes in another order.
    const std::string xml =
        "<HxCharacter  name='hero' relx='' rely='' x='0' y='0' moveAction='0'  src='ro&apos;le.hxc' defaultDir='-2' "
        "staticFrame='3'/>\n";
    EXPECT_EQ(c->parseToXML(), xml);
    EXPECT_EQ(build("ro&apos;le.hxc", "defaultDir='-2' staticFrame='3' name='hero'")->parseToXML(), xml);
    EXPECT_EQ(build("x.hxc")->staticFrame(), 0);  // absent: a still picture
}

}  // namespace
}  // namespace halvern::bitmapui::testing
