// The layout and record exports of the skinned components: attribute order, awkward
// characters, and documents that export the same text after a trip through the reader.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/display/TreeDump.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/HxShape.h"
#include "toolkit/bitmapui/LayoutReader.h"

namespace halvern::bitmapui::testing {
namespace {

// Builds components from layout text against a small set of images and compares their exports with
// literal text. Two exports are covered: parseToXML, whose text must come back unchanged through
// the reader, and parseToJson, whose record is compared as a whole.
class ComponentExportTest : public SkinTest {
protected:
    void SetUp() override {
        // The override hides the base fixture's SetUp, so that has to be called by hand, and
        // before the atlas is added.
        SkinTest::SetUp();
        // The four numbers of an entry are the cut positions of its image, and they win over cut
        // attributes in a layout: the button's cutx='3' comes back as 8, and the image box's 3 and
        // 4 both as 7. An image not listed here, such as ui/sel.png, leaves the layout's values as
        // they are. Changing a number here therefore changes expected texts below.
        addAtlas("rt", {{"ui/pic.png", patterned(20, 10)},
                        {"ui/win.png", patterned(30, 30), {10, 10, 20, 20}},
                        {"ui/box.png", patterned(20, 20), {7, 7, 0, 0}},
                        {"ui/bar.png", patterned(50, 20), {35, 0, 0, 0}},
                        {"ui/loop.png", patterned(50, 20), {19, 0, 33, 0}},
                        {"ui/btn.png", patterned(80, 20), {8, 0, 0, 0}}});
    }
    // Parses the text, has the reader build the component and lets the pending redraws run, so
    // that the tests see its settled state. The "rt" passed to the reader has to match the name
    // given to addAtlas. The document stays in a local so that its nodes outlive the reader call.
    std::shared_ptr<HxComponent> build(const std::string& xml) {
        const auto document = platform::XmlDocument::parse(xml);
        auto component = LayoutReader::getCompoentByXML(document.root(), nullptr, "", "rt");
        tick();  // deferred redraws
        return component;
    }
};

// Escaped characters are decoded on reading and escaped again on writing, so an apostrophe in a
// name cannot end the attribute, which is itself written in single quotes.
TEST_F(ComponentExportTest, AttributesInTheirOrderWithAwkwardCharacters) {
    struct Case {
        std::string xml, exported;
    };
    // Exports carry the values a component ended up with, not those the layout asked for. The
    // bitmap takes 20 by 10 from its image, the fillColor 0xff becomes 255, and the shape's size
    // of 5 by 5 agrees with its points. The window asks for a width of 5 but gets 20, which is the
    // left margin of 10 plus the right one of 30 - 20 = 10. HxLoop writes neither relx nor
    // moveAction although both are given. A child's element brings its own line end into the
    // parent's body.
    const std::vector<Case> cases = {
        {"<HxBitmap name=\"it's\" x='3' y='4' src='ui/pic.png' click_alpha='0.5' script='say a&lt;b&amp;c'/>",
         "<HxBitmap name='it&apos;s' relx='' rely='' x='3' y='4' moveAction='0' src='ui/pic.png' alpha='1' "
         "click_alpha='0.5' global_click='0' width='20' height='10' zoom='0' buttonMode='1' script='say a&lt;b&amp;c' />\n"},
        {"<HxShape name='s' alpha='0.5' fillColor='0xff' workMode='2' pointString='0_0,5_5' maskName='a&amp;b'/>",
         "<HxShape maskName='a&amp;b' fillAlpha='0' tickNessAlpha='0' name='s' x='0' y='0' fillColor='255' workMode='2' "
         "tickNess='0' color='0' offX='0' offY='0' width='5' height='5' radius='0' pointString='0_0,5_5' />\n"},
        {"<HxLoop name='l' relx='0.5' moveAction='2' x='1' y='2' file='ui/loop.png' width='120'/>",
         "<HxLoop file='ui/loop.png' name='l' width='120' height='20' x='1' y='2' workmode='0' cutsize1='19' "
         "cutsize2='33' />\n"},
        // The pieces fix the bar's height to the image's.
        {"<HxMirrorLoop name='m' file='ui/bar.png' width='300' height='115'/>",
         "<HxMirrorLoop name='m' relx='' rely='' x='0' y='0' moveAction='0' file='ui/bar.png' width='300' height='20' "
         "workmode='0' cutsize='35' />\n"},
        {"<HxMirrorBox name='b' file='ui/box.png' width='40' height='30'><HxShape name='in'/></HxMirrorBox>",
         "<HxMirrorBox name='b' relx='' rely='' x='0' y='0' moveAction='0' width='40' height='30' cutx='7' cuty='7' "
         "file='ui/box.png' >\n<HxShape maskName='' fillAlpha='0' tickNessAlpha='0' name='in' x='0' y='0' fillColor='0' "
         "workMode='0' tickNess='0' color='0' offX='0' offY='0' width='0' height='0' radius='0' pointString='' />\n\n"
         "</HxMirrorBox>\n"},
        {"<HxWindow name='w' file='ui/win.png' origW='30' origH='30' width='5' height='90'/>",
         "<HxWindow name='w' relx='' rely='' x='0' y='0' moveAction='0' width='20' height='90' file='ui/win.png' "
         "origW='30' origH='30' x1='10' y1='10' x2='20' y2='20' >\n</HxWindow>\n"},
    };
    for (const Case& c : cases) {
        const auto component = build(c.xml);
        // Ends the test on a null component before it is dereferenced, and prints the layout text
        // to tell which case it was.
        ASSERT_TRUE(component) << c.xml;
        // Two checks share this text: the literal fixes its form, and the second build shows that
        // it is stable. A corrected value, such as the window's width of 20, has to pass the
        // second reading unchanged.
        const std::string exported = component->parseToXML();
        EXPECT_EQ(exported, c.exported);
        // Read back, the document exports the same text again.
        EXPECT_EQ(build(exported)->parseToXML(), exported);
    }
}

// Every class's record, whole.
TEST_F(ComponentExportTest, RecordsOfEveryClass) {
    struct Case {
        std::string xml, record;
    };
    // The common keys with their default values, for the records that carry the full set. It holds
    // the name c, so the cases using it must name their component c. HxLoop and HxSelecter spell
    // their keys out instead, because their records have no relx, rely or moveAction even when the
    // layout gives them.
    const std::string common = R"("name": "c", "relx": "", "rely": "", "x": 0, "y": 0, "moveAction": 0)";
    // Colours become numbers, so 0x12ab is 4779 and 0x102030 is 1056816, but the colours of a TR
    // in a table stay text as written. HxFrameMovie is recorded under the class HxReel, and
    // HxCharacter has no Class key. An itemNum of 5 comes back as 1, the number of radio buttons
    // really in the group. Where there is a skinId, it repeats the path of the image or animation;
    // the table takes path_tr for it. HxText records bold and password as text, while the flags of
    // HxBitmap are numbers.
    const std::vector<Case> cases = {
        {"<HxBitmap name='c' src='ui/pic.png' global_click='1'/>",
         "{" + common + R"(, "Class": "HxBitmap", "skinId": "ui/pic.png", "src": "ui/pic.png", "alpha": 1, "click_alpha": 1,
            "global_click": 1, "zoom": 0, "buttonMode": 0, "width": 20, "height": 10, "script": ""})"},
        {"<HxBitmapNumber name='c' src='ui/it&apos;s&lt;&amp;.png' align='1'/>",
         "{" + common + R"(, "Class": "HxBitmapNumber", "skinId": "ui/it's<&.png", "src": "ui/it's<&.png", "align": 1,
            "value": ""})"},
        {"<HxButton name='c' file='ui/btn.png' lable='Go' overTip='tip' listener='onOk' cutx='3' width='50' height='20'/>",
         "{" + common + R"(, "Class": "HxButton", "skinId": "ui/btn.png", "lable": "Go", "labelID": "", "cutx": 8,
            "cuty": 0, "type": 4, "width": 50, "height": 20, "icon": "", "soundDown": "", "soundOver": "",
            "listener": "onOk", "file": "ui/btn.png", "script": ""})"},
        {"<HxButtonGroup name='c' itemNum='5'><HxRadioBtn name='r' file='ui/pic.png' lable='A' group='g1'/></HxButtonGroup>",
         "{" + common + R"(, "Class": "HxButtonGroup", "itemNum": 1, "uiList": [{"name": "r", "relx": "", "rely": "",
            "x": 0, "y": 0, "moveAction": 0, "Class": "HxRadioBtn", "skinId": "ui/pic.png", "lable": "A", "labelID": "",
            "listener": "", "group": "g1", "file": "ui/pic.png"}]})"},
        {"<HxCharacter name='c' src='ro&apos;le.hxc' defaultDir='-2' staticFrame='3'/>",
         "{" + common + R"(, "src": "ro'le.hxc", "defaultDir": -2, "staticFrame": 3})"},
        {"<HxFlyBox name='c' maxWidth='300'/>", "{" + common + R"(, "Class": "HxFlyBox", "maxWidth": 300})"},
        {"<HxHBox name='c'/>", "{" + common + R"(, "Class": "HxHBox"})"},
        {"<HxVBox name='c'/>", "{" + common + R"(, "Class": "HxVBox"})"},
        {"<HxFrameMovie name='c' src='anim/f&amp;b' zoom='2'/>",
         "{" + common + R"(, "Class": "HxReel", "skinId": "anim/f&b", "src": "anim/f&b", "zoom": 2})"},
        {"<HxReel name='c' src='anim/r'/>", "{" + common + R"(, "Class": "HxReel", "skinId": "anim/r", "src": "anim/r", "zoom": 0})"},
        {"<HxImageBox name='c' width='50' height='40' shownum='1'/>",
         "{" + common + R"(, "Class": "HxImageBox", "width": 50, "height": 40, "shownum": 1})"},
        {"<HxImageBox name='c' width='60' height='60' bg='ui/box.png' cutx='3' cuty='4'/>",
         "{" + common + R"(, "Class": "HxImageBox", "width": 60, "height": 60, "shownum": 0, "bg": "ui/box.png", "cutx": 7,
            "cuty": 7})"},
        {"<HxLoop name='c' relx='0.5' moveAction='2' x='1' y='2' file='ui/loop.png' width='120'/>",
         R"({"name": "c", "x": 1, "y": 2, "Class": "HxLoop", "skinId": "ui/loop.png", "file": "ui/loop.png", "width": 120,
            "height": 20, "workmode": 0, "cutsize1": 19, "cutsize2": 33})"},
        {"<HxMirrorLoop name='c' file='ui/bar.png' width='300' height='115'/>",
         "{" + common + R"(, "Class": "HxMirrorLoop", "skinId": "ui/bar.png", "file": "ui/bar.png", "width": 300,
            "height": 20, "workmode": 0, "cutsize": 35})"},
        {"<HxMirrorBox name='c' file='ui/box.png' width='40' height='30'><HxVBox name='in' x='2'/></HxMirrorBox>",
         "{" + common + R"(, "Class": "HxMirrorBox", "skinId": "ui/box.png", "width": 40, "height": 30, "cutx": 7,
            "cuty": 7, "file": "ui/box.png", "uiList": [{"name": "in", "relx": "", "rely": "", "x": 2, "y": 0,
            "moveAction": 0, "Class": "HxVBox"}]})"},
        {"<HxRadioBtn name='c' file='ui/pic.png' labelID='' lable='B' listener='onPick'/>",
         "{" + common + R"(, "Class": "HxRadioBtn", "skinId": "ui/pic.png", "lable": "B", "labelID": "",
            "listener": "onPick", "group": "", "file": "ui/pic.png"})"},
        {"<HxSelecter name='c' x='3' relx='0.5' width='200' height='20' file='ui/sel.png' file_bg='ui/panel.png' "
         "blockH='22' color='0x102030' hoverColor='255' hoverAlpha='0.5' cutsize='5' cutx='5' cuty='6'/>",
         R"({"name": "c", "x": 3, "y": 0, "Class": "HxSelecter", "skinId": "ui/sel.png", "file": "ui/sel.png",
            "file_bg": "ui/panel.png", "width": 200, "height": 20, "cutsize": 5, "cutx": 5, "cuty": 6, "hoverColor": 255,
            "hoverAlpha": 0.5, "blockH": 22, "color": 1056816})"},
        {"<HxShape name='c' alpha='0.5' fillColor='0xff' workMode='2' pointString='0_0,5_5' maskName='a&amp;b'/>",
         "{" + common + R"(, "Class": "HxShape", "fillAlpha": 0, "tickNessAlpha": 0, "workMode": 2, "fillColor": 255,
            "tickNess": 0, "color": 0, "offX": 0, "offY": 0, "width": 5, "height": 5, "radius": 0,
            "pointString": "0_0,5_5", "maskName": "a&b"})"},
        {"<HxTable name='c' maxline='3' path_tr='ui/tr.png' path_td='ui/td.png' cutx_tr='6' cutx_td='4'>"
         "<TR text='A' width='50' align='1' size='14' color='0xff0000' border='0x112233'/></HxTable>",
         "{" + common + R"(, "Class": "HxTable", "skinId": "ui/tr.png", "path_tr": "ui/tr.png", "path_td": "ui/td.png",
            "cutx_tr": 6, "cutx_td": 4, "maxline": 3, "uiList": [{"type": "TR", "color": "0xff0000",
            "border": "0x112233", "align": 1, "text": "A", "textID": "", "size": 14, "width": 50}]})"},
        {"<HxText name='c' textValue='hi' tip='t' bold='1' fontColor='0x12ab' bgColor='0x102030' password='1' "
         "width='90' height='24' bgComponent=''/>",
         "{" + common + R"(, "Class": "HxText", "textValue": "hi", "binding": "", "scriptVarBinding": "", "textID": "",
            "fontSize": 0, "fontColor": 4779, "alignType": 0, "wrapType": 0, "filterColor": 0, "width": 90,
            "height": 24, "fontFamily": "", "type": 0, "bold": "1", "bgColor": 1056816, "ltColor": -1, "rbColor": -1,
            "password": "1"})"},
        {"<HxWindow name='c' file='ui/win.png' origW='30' origH='30' width='50' height='40'><HxVBox name='a'/>"
         "<HxHBox name='b'/></HxWindow>",
         "{" + common + R"(, "Class": "HxWindow", "skinId": "ui/win.png", "file": "ui/win.png", "width": 50,
            "height": 40, "origW": 30, "origH": 30, "x1": 10, "y1": 10, "x2": 20, "y2": 20, "uiList": [
            {"name": "a", "relx": "", "rely": "", "x": 0, "y": 0, "moveAction": 0, "Class": "HxVBox"},
            {"name": "b", "relx": "", "rely": "", "x": 0, "y": 0, "moveAction": 0, "Class": "HxHBox"}]})"},
    };
    for (const Case& c : cases) {
        const auto component = build(c.xml);
        ASSERT_TRUE(component) << c.xml;
        // Both sides go through recordText, so the line breaks and indentation of the raw strings
        // do not count. The whole record is compared, so a key added to a class must be added to
        // its case here as well.
        EXPECT_EQ(recordText(component->parseToJson()), recordText(c.record)) << c.xml;
    }
}

// The window asks for 300 by 200 while its image has only 30 by 30, so a width of 300 in the dump
// is the size set on the component, not that of the picture.
TEST_F(ComponentExportTest, TreeDumpNamesTheClassWithItsLogicalSize) {
    const auto window = build("<HxWindow name='w' file='ui/win.png' width='300' height='200'/>");
    const std::string dump = platform::dumpTree(*window, -1);
    // The searched pieces have no blank after the colon, so they match only a dump written without
    // one. On failure the full dump is printed.
    EXPECT_NE(dump.find("\"class\":\"HxWindow\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"width\":300"), std::string::npos) << dump;
    // The layout has no child elements, so _bg is a node the window brought itself, and the dump
    // has to go below the root to show it.
    EXPECT_NE(dump.find("\"name\":\"_bg\""), std::string::npos) << dump;
}

}  // namespace
}  // namespace halvern::bitmapui::testing
