// The selecter: skins cut from two pictures, the open / choose / close cycle through the
// stage's input, listeners reaching its list, redraws while open, and its element.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/display/Stage.h"
#include "platform/io/XmlDocument.h"
#include "platform/testing/InputInjector.h"
#include "platform/testing/LogCapture.h"
#include "toolkit/bitmapui/HxButton.h"
#include "toolkit/bitmapui/HxList.h"
#include "toolkit/bitmapui/HxMirrorBox.h"
#include "toolkit/bitmapui/HxSelecter.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/HxText.h"
#include "toolkit/bitmapui/IHxEditor.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/bitmapui/NSEditor.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::Value;

// onStage builds a selecter ready for clicks and collects what its callback reports. The tests
// then click by stage position, so the layout numbers below are what decides which part is hit.
class HxSelecterTest : public SkinTest {
protected:
    // 200 wide: a 180-wide bar 20 high, a 20 x 20 button at x 180, rows from stage y 25
    // (panel at 20, list inset by 5), 20 high and 1 apart.
    std::shared_ptr<HxSelecter> onStage() {
        auto s = std::make_shared<HxSelecter>();
        // The width must be known before the skins are set up, because the bar is what remains
        // beside the button: 200 - 20 = 180.
        s->setSize(200, 0);
        // The first picture is the skin for the bar and the button, the second the one for the
        // panel. The three numbers are cutsize, cutx and cuty, in the order of the element's
        // attributes.
        s->setupFromBitmapdata(*patterned(80, 40), *patterned(20, 20), 5, 5, 5);
        s->setFormat(20, 0x111111, 0x222222, 1);
        s->addStuff(Value("one"), Value(1));
        s->addStuff(Value("two"), Value(2));
        // Rows are added before the callback is set, so nothing sent while building could end up
        // in reports.
        s->setCallBack([this](const std::string& lable) { reports.push_back(lable); });
        stage().addChild(s);
        return s;
    }
    std::shared_ptr<HxSelecter> build(const std::string& xml) {
        // The document is kept in a local so that its tree outlives the reading of the root.
        const auto document = platform::XmlDocument::parse(xml);
        return std::dynamic_pointer_cast<HxSelecter>(LayoutReader::getCompoentByXML(document.root(), nullptr));
    }
    platform::testing::InputInjector input() { return platform::testing::InputInjector(stage()); }
    std::vector<std::string> reports;
};

TEST_F(HxSelecterTest, PartsAreCutAndPlaced) {
    const auto s = onStage();
    EXPECT_EQ(s->button()->x(), 180);
    EXPECT_EQ(s->button()->width(), 20);
    EXPECT_EQ(s->panel()->y(), 20);
    EXPECT_EQ(s->panel()->width(), 180);
    // Two 20-high rows with a 1-pixel gap make 41, and the inset of 5 at top and bottom adds 10.
    EXPECT_EQ(s->panel()->height(), 41 + 10);
    // The list is as wide as the bar less the inset on both sides: 180 - 2 * 5 = 170.
    EXPECT_EQ(s->list()->blockW(), 170u);
    EXPECT_EQ(s->list()->x(), 5);
    // The panel and its list are built and measured while the selecter is still closed.
    EXPECT_FALSE(s->isOpen());
}

TEST_F(HxSelecterTest, OpenChooseAndCloseCycle) {
    const auto s = onStage();
    input().click(190, 10);
    ASSERT_TRUE(s->isOpen());
    input().click(190, 10);  // the button again: stays open
    EXPECT_TRUE(s->isOpen());
    EXPECT_TRUE(reports.empty());

    // The first row covers y 25 to 45 and the second 46 to 66, so 50 picks "two".
    input().click(50, 50);  // the second row
    EXPECT_FALSE(s->isOpen());
    EXPECT_EQ(reports, std::vector<std::string>{"two"});
    EXPECT_EQ(s->caption()->text(), "two");
    EXPECT_EQ(s->value().toNumber(), 2);

    input().click(190, 10);
    // Closing by a click elsewhere goes through the callback too, so a listener must expect the
    // same label more than once.
    input().click(400, 300);  // elsewhere: the current choice is reported again
    EXPECT_FALSE(s->isOpen());
    EXPECT_EQ(reports, (std::vector<std::string>{"two", "two"}));

    // Clearing also drops the choice and the caption, so the close that follows has nothing to
    // report and the count stays at 2.
    s->clearStuff();
    input().click(190, 10);
    input().click(400, 300);  // nothing chosen: nothing reported
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(s->caption()->text(), "");
}

TEST_F(HxSelecterTest, ListenersReachTheList) {
    const auto s = onStage();
    int selects = 0;
    const auto id = s->addEventListener("select", [&](platform::Event&) { ++selects; });
    // The listener is passed on to the inner list, where the row selection takes place.
    EXPECT_TRUE(s->list()->hasEventListener("select"));
    input().click(190, 10);
    // y 30 is in the first row. The listener is registered with the selecter and the list, yet one
    // choice must call it once.
    input().click(50, 30);
    EXPECT_EQ(selects, 1);
    // One id removes the listener from both places.
    EXPECT_TRUE(s->removeEventListener(id));
    EXPECT_FALSE(s->list()->hasEventListener("select"));
}

TEST_F(HxSelecterTest, UnderTheLayoutEditorItNeitherOpensNorForwardsListeners) {
    // The stub does nothing: having an editor set is enough to change how the selecter behaves.
    class Editor : public IHxEditor {
    public:
        void configListener(const std::shared_ptr<HxComponent>&) override {}
        void unconfigListener(const std::shared_ptr<HxComponent>&) override {}
    };
    const auto s = onStage();
    // The editor is static state, set after the selecter is built, so the check for it happens
    // when a listener is added or the button is clicked.
    NSEditor::setEditor(std::make_shared<Editor>());
    s->addEventListener("select", [](platform::Event&) {});
    EXPECT_TRUE(s->hasEventListener("select"));
    EXPECT_FALSE(s->list()->hasEventListener("select"));
    input().click(190, 10);
    EXPECT_FALSE(s->isOpen());
    // Reset for the tests that follow. The checks above are EXPECTs, which do not leave the test,
    // so a failed one still reaches this line.
    NSEditor::setEditor(nullptr);
}

TEST_F(HxSelecterTest, RedrawWhileOpenClosesWithoutReleasingTheList) {
    HxStyle::settings().autoRelease = true;
    const auto s = onStage();
    input().click(190, 10);
    // Capturing starts after the panel is open, so the log holds just what the redraw writes.
    platform::testing::LogCapture log;
    // The redraw takes the list out of the old panel while automatic release is on. A log entry
    // naming the list or a row would mean that it was released on the way.
    s->addStuff(Value("three"), Value(3));  // replaces the open panel
    EXPECT_FALSE(s->isOpen());
    EXPECT_FALSE(log.contains("HxList"));
    EXPECT_FALSE(log.contains("HxHoverText"));
    input().click(190, 10);
    ASSERT_TRUE(s->isOpen());
    // Three rows and two gaps: 3 * 20 + 2 = 62, plus the inset of 10.
    EXPECT_EQ(s->panel()->height(), 62 + 10);
    // The third row starts at 25 + 2 * 21 = 67. Choosing it shows that the kept list still answers
    // after the redraw.
    input().click(50, 70);
    EXPECT_EQ(reports, std::vector<std::string>{"three"});
}

TEST_F(HxSelecterTest, WithoutSkinsNothingIsDrawn) {
    HxSelecter s;
    s.setSize(200, 0);
    // An 8 x 8 panel cannot hold a cut at 10, so the bar is not drawn either, although its own
    // picture would do.
    s.setupFromBitmapdata(*patterned(80, 40), *patterned(8, 8), 5, 10, 10);  // panel not larger than its cut
    EXPECT_EQ(s.numChildren(), 0);
    // Rows are stored in the list even with no skins, and unsetup can be called with no parts
    // drawn.
    s.addStuff(Value("a"), Value());
    EXPECT_EQ(s.list()->count(), 1u);
    s.unsetup();
}

TEST_F(HxSelecterTest, ElementReadsSkinsFromFilesAndWritesItselfBack) {
    writePng("ui/bar.png", *patterned(80, 40));
    writePng("ui/panel.png", *patterned(20, 20));
    const auto s = build(
        "<HxSelecter name='pick' x='3' y='4' width='200' height='20' file='ui/bar.png' file_bg='ui/panel.png' "
        "blockH='22' color='0x102030' hoverColor='255' hoverAlpha='0.5' cutsize='5' cutx='5' cuty='6'/>");
    ASSERT_TRUE(s);
    // Before the skins are loaded the list uses a width of 100. Setup later replaces it with 200 -
    // 20 - 10 = 170.
    EXPECT_EQ(s->list()->blockW(), 100u);  // until the bar exists
    waitFor([] { return net::StepLoader::isLoading(); });
    ASSERT_TRUE(s->button());
    EXPECT_EQ(s->list()->blockW(), 170u);

    const std::string written = s->parseToXML();
    // The comparison starts at file=, leaving out the common attributes in front. Colours are read
    // in hex or decimal but written in decimal: 0x102030 becomes 1056816.
    EXPECT_EQ(written.substr(written.find("file=")),
              "file='ui/bar.png' file_bg='ui/panel.png' width='200' height='20' cutsize='5' cutx='5' cuty='6' "
              "hoverColor='255' hoverAlpha='0.5' blockH='22' color='1056816'/>\n");
    // The copy is compared without waiting for its skins, so the export depends on the attributes
    // read and not on the loaded pictures.
    EXPECT_EQ(build(written)->parseToXML(), written);
}

}  // namespace
}  // namespace halvern::bitmapui::testing
