// The table: column and cell geometry, alignment, row height growth, minimum strips,
// links through the stage's input, redraws under automatic release, and its element.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEvent.h"
#include "platform/io/XmlDocument.h"
#include "platform/testing/InputInjector.h"
#include "platform/testing/LogCapture.h"
#include "toolkit/bitmapui/HxMirrorLoop.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/HxTable.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::Value;
using platform::ValueList;

// table() gives a table with columns and skins but no data. Tests add rows with addTd and then
// call formatTable to have them laid out. Expected positions are worked out from the 30-high
// header and the 20-high rows.
class HxTableTest : public SkinTest {
protected:
    // Columns 100, 80 and 60 wide; a 30-high header skin and a 20-high row skin.
    std::shared_ptr<HxTable> table(std::uint32_t maxLine = 10) {
        auto t = std::make_shared<HxTable>(maxLine);
        // Columns come before the skins because setting up the skins draws the table, and without
        // columns there is nothing to draw.
        t->addTr("A", 100);
        t->addTr("B", 80);
        t->addTr("C", 60);
        t->setupFromBitmapdata(*patterned(40, 30), *patterned(40, 20), 6, 4);
        return t;
    }
    // Filled so that it has a measurable size, which the table uses to centre it and to set the
    // row height.
    static std::shared_ptr<platform::DrawingContainer> block(double w, double h) {
        auto s = std::make_shared<platform::DrawingContainer>();
        s->graphics().beginFill(0xFF0000);
        s->graphics().drawRect(0, 0, w, h);
        s->graphics().endFill();
        return s;
    }
    // Collects the y of each background strip in child order: entry 0 is the header, the rest are
    // rows from top to bottom. Cells and titles are skipped because they are not HxMirrorLoop.
    static std::vector<double> stripYs(const HxTable& t) {
        std::vector<double> ys;
        for (int i = 0; i < t.numChildren(); ++i)
            if (std::dynamic_pointer_cast<HxMirrorLoop>(t.getChildAt(i))) ys.push_back(t.getChildAt(i)->y());
        return ys;
    }
    std::shared_ptr<HxTable> build(const std::string& xml) {
        const auto document = platform::XmlDocument::parse(xml);
        return std::dynamic_pointer_cast<HxTable>(LayoutReader::getCompoentByXML(document.root(), nullptr));
    }
    platform::testing::InputInjector input() { return platform::testing::InputInjector(stage()); }
};

TEST_F(HxTableTest, CellsOverlapByOnePixelUnlikeTitles) {
    const auto t = table();
    t->addTd(Value(ValueList{Value("x"), Value("y"), Value("z")}));
    t->formatTable();
    EXPECT_EQ(t->width(), 240);
    std::vector<double> titles, cells;
    for (const auto& title : t->titles()) titles.push_back(title->x());
    for (const auto& cell : t->rows().at(0)) cells.push_back(cell->x());
    // Titles start at the plain sums of the widths before them: 0, 100, 100 + 80.
    EXPECT_EQ(titles, (std::vector<double>{0, 100, 180}));
    // Each cell moves one pixel further left than the one before it: 100 - 1 = 99, then 180 - 2 =
    // 178. The cell keeps its full width of 80, so neighbours overlap by one pixel.
    EXPECT_EQ(cells, (std::vector<double>{0, 99, 178}));
    EXPECT_EQ(t->rows()[0][1]->width(), 80);
    // The background has to be the first child, or it would cover strips and text.
    EXPECT_EQ(t->getChildAt(0), t->mainBG());
}

TEST_F(HxTableTest, AlignmentPerColumnOrForAll) {
    struct Case {
        std::string align;
        std::vector<std::uint32_t> codes;
    };
    // One digit stands for all columns. Longer texts are read a digit per column, and a column
    // without a digit gets 0, so "20" gives 2, 0, 0.
    for (const auto& c : std::vector<Case>{{"012", {0, 1, 2}}, {"2", {2, 2, 2}}, {"1", {1, 1, 1}}, {"20", {2, 0, 0}}}) {
        const auto t = table();
        t->addTd(Value(ValueList{Value("x"), Value("y"), Value("z")}), c.align);
        std::vector<std::uint32_t> codes;
        for (const auto& cell : t->rows().at(0)) codes.push_back(std::static_pointer_cast<HxText>(cell)->align());
        EXPECT_EQ(codes, c.codes) << c.align;
    }
}

TEST_F(HxTableTest, DisplayCellsAreCentredAndATallCellGrowsEveryRow) {
    const auto t = table();
    const auto tall = block(40, 40);
    // The last argument places a cell in its row's height: 1 is the middle and 2 the bottom.
    t->addTd(Value(ValueList{Value(tall), Value("b")}), "0", 1);
    t->addTd(Value(ValueList{Value(block(10, 10))}), "0", 2);  // smaller: no shrinking
    t->formatTable();
    EXPECT_EQ(tall->x(), 30);  // (100 - 40) >> 1
    EXPECT_EQ(tall->name(), "1");
    // The 40-high cell raises the row height from 20 to 44, its own height plus 4. Half of that 4
    // is the gap above it.
    EXPECT_EQ(t->rowHeight(), 44u);
    EXPECT_EQ(tall->y(), 30 + 2);  // middle of the 44-high row below the header
    // The bottom of the second row is 30 + 44 + 44 = 118, so a 10-high cell starts at 108. The
    // growth covers this row too, though its own cell is small.
    EXPECT_EQ(t->rows()[1][0]->y(), 30 + 44 + 44 - 10);  // bottom
    const auto ys = stripYs(*t);
    // Two data rows, but the strips are filled up to the minimum of ten. The empty ones are also
    // 44 high.
    ASSERT_EQ(ys.size(), 11u);  // header and ten rows
    EXPECT_EQ(ys[1], 30);
    EXPECT_EQ(ys[2], 74);
    // The height counts the header and the data rows, 118, and leaves out the empty strips below.
    EXPECT_EQ(t->height(), 2 * 44 + 30);
    // The raised row height is kept between draws, so a second pass must not add another 4 or
    // leave old strips behind.
    t->formatTable();
    EXPECT_EQ(t->height(), 2 * 44 + 30);  // drawing again changes nothing
    EXPECT_EQ(stripYs(*t).size(), 11u);
}

TEST_F(HxTableTest, MinimumRowsAndEmptyRows) {
    const auto t = table(3);
    for (int i = 0; i < 5; ++i) t->addTd(Value(ValueList{Value(std::string("r").append(std::to_string(i)))}));
    // Null, empty text, 0 and false all count as empty, so a row that holds nothing but zeros is
    // not shown.
    t->addTd(Value(ValueList{Value(), Value(""), Value(0), Value(false)}));  // all empty: dropped
    // A value that is not a list adds no row.
    t->addTd(Value());
    t->formatTable();
    EXPECT_EQ(t->rows().size(), 5u);
    EXPECT_EQ(stripYs(*t).size(), 1u + 5u);  // more rows than the minimum: no empty strips

    // 0 falls back to ten. The table redraws by itself here: the strip count below changes with no
    // call to formatTable.
    t->setMaxLine(0);
    EXPECT_EQ(t->maxLine(), 10u);
    EXPECT_EQ(stripYs(*t).size(), 1u + 10u);
    t->clearTd();
    t->formatTable();
    // With no data rows the height is that of the header, even though the empty strips are still
    // drawn.
    EXPECT_EQ(t->height(), 30);
}

TEST_F(HxTableTest, NothingIsDrawnWithoutColumnsOrSkins) {
    HxTable t;
    t.addTr("A", 50);
    t.formatTable();
    EXPECT_EQ(t.numChildren(), 1);  // the background only: no skins yet
    t.setBackground(0xFF, 1);       // needs the header skin
    EXPECT_EQ(t.mainBG()->y(), 0);
    // There is one column, so index 5 is out of range and the call has no effect.
    t.setTrText(5, "ignored");
    t.setupFromBitmapdata(*patterned(40, 30), *patterned(40, 20), 6, 4);
    EXPECT_GT(t.numChildren(), 1);
    // The background starts below the header, so its y is the header skin's height. Before the
    // skins were set the same call left it at 0.
    t.setBackground(0xFF, 1);
    EXPECT_EQ(t.mainBG()->y(), 30);
}

TEST_F(HxTableTest, EventLinksReachTheListenerOnceAcrossRedraws) {
    const auto t = table();
    // The event: prefix marks a link that is reported to the listener, and the text passed on is
    // what follows it: "open".
    t->addTd(Value(ValueList{Value("<a href='event:open'>OPEN OPEN</a>"), Value("<a href='http://x'>web</a>")}));
    std::vector<std::string> links;
    t->setTextListener([&](platform::Event& e) { links.push_back(static_cast<platform::TextEvent&>(e).text()); });
    stage().addChild(t);
    // Two draws on purpose: if a redraw added the listener to a cell again, the single click below
    // would be reported twice.
    t->formatTable();
    t->formatTable();
    // A reference into the table's rows, which unsetup empties, so it is not used after that call.
    const auto& cell = *t->rows()[0][0];
    input().click(cell.x() + 10, cell.y() + 8);
    EXPECT_EQ(links, std::vector<std::string>{"open"});
    t->unsetup();
    EXPECT_TRUE(t->rows().empty());
}

TEST_F(HxTableTest, RedrawingKeepsCellsUnderAutomaticRelease) {
    HxStyle::settings().autoRelease = true;
    const auto t = table();
    t->addTd(Value(ValueList{Value("a"), Value("b")}));
    stage().addChild(t);
    t->formatTable();
    // Capturing starts after the first draw. The second takes the cells out and puts them back,
    // and a log entry naming HxText would mean that one was released in between.
    platform::testing::LogCapture log;
    t->formatTable();
    EXPECT_FALSE(log.contains("HxText"));
    EXPECT_EQ(t->rows()[0][0]->parent(), t.get());
}

TEST_F(HxTableTest, ElementReadsColumnsAndWritesThemBack) {
    // These skins are 32 and 22 high, unlike the fixture's 30 and 20, so the height of 32 below
    // must come from the loaded file.
    writePng("ui/tr.png", *patterned(40, 32));
    writePng("ui/td.png", *patterned(40, 22));
    const std::string xml =
        "<HxTable name='lessons' x='5' y='6' path_tr='ui/tr.png' path_td='ui/td.png' cutx_tr='6' cutx_td='4' "
        "maxline='3'>"
        "<TR text=\"It's &lt;1&gt; &amp; more\" width='120' align='1' size='14' border='0x112233' color='0xff0000'/>"
        "<TR text='plain' width='60'/><Other/></HxTable>";
    const auto t = build(xml);
    ASSERT_TRUE(t);
    waitFor([] { return net::StepLoader::isLoading(); });
    EXPECT_EQ(t->maxLine(), 3u);
    // The Other child is skipped: it makes no column and is not written back.
    ASSERT_EQ(t->titles().size(), 2u);
    EXPECT_EQ(t->titles()[0]->text(), "It's <1> & more");
    EXPECT_EQ(t->titles()[1]->fontBorder(), 0);  // no border attribute: a black glow
    EXPECT_EQ(t->height(), 32);                  // the header skin's height, no data rows
    // One header strip and the three rows asked for by maxline.
    EXPECT_EQ(stripYs(*t).size(), 4u);

    const std::string written = t->parseToXML();
    // The export fills in what the second TR left out, such as color 0x0 and size 0. In texts it
    // escapes the ampersand, the apostrophe and the opening bracket but leaves the closing one as
    // it is.
    EXPECT_EQ(written.substr(written.find("path_tr")),
              "path_tr='ui/tr.png' path_td='ui/td.png' cutx_tr='6' cutx_td='4' maxline='3'>\n"
              "    <TR color='0xff0000' border='0x112233' align='1' text='It&apos;s &lt;1> &amp; more' textID='' "
              "size='14' width='120' />\n"
              "    <TR color='0x0' border='0x0' align='0' text='plain' textID='' size='0' width='60' />\n"
              "</HxTable>\n");
    const auto again = build(written);
    ASSERT_TRUE(again);
    // Writing what was read back gives the same text, so the filled-in defaults are stable from
    // the first export on.
    EXPECT_EQ(again->parseToXML(), written);
}

TEST_F(HxTableTest, TitlesExportTheirMarkupAsRead) {
    const auto t = build("<HxTable><TR text='&lt;b&gt;粗&lt;/b&gt;标题' width='80'/><TR text='two' width='40'/></HxTable>");
    ASSERT_TRUE(t);
    // A title is markup inside an XML attribute. Undoing the XML escapes gives the b tag, and
    // text() then returns the characters without it.
    EXPECT_EQ(t->titles()[0]->text(), "粗标题");
    t->setTrText(1, "a<b");  // plain text, written so that it reads back as such
    const std::string written = t->parseToXML();
    // The export keeps the markup as it was read and not the stripped text, or the bold part would
    // be lost.
    EXPECT_NE(written.find("text='&lt;b>粗&lt;/b>标题'"), std::string::npos) << written;
    // Plain text needs two levels: "a<b" becomes a&lt;b as markup, and its ampersand is escaped
    // again for XML. Reading undoes both, as titles()[1] shows below.
    EXPECT_NE(written.find("text='a&amp;lt;b'"), std::string::npos) << written;
    // The JSON export holds the same markup without the XML escapes.
    EXPECT_EQ(t->parseToJson().at("uiList").asList().at(0).asMap().at("text").toString(), "<b>粗</b>标题");
    const auto again = build(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->titles()[0]->text(), "粗标题");
    EXPECT_EQ(again->titles()[1]->text(), "a<b");
    EXPECT_EQ(again->parseToXML(), written);
}

}  // namespace
}  // namespace halvern::bitmapui::testing
