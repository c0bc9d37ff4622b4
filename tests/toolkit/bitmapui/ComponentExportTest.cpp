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

// Builds skinned components from layout XML through LayoutReader and checks what they write back,
// as layout text, as a keyed record and as a tree dump. SetUp registers one atlas named "rt", and
// build() passes that name along so that a path in the layout can find its image and cut positions
// there. The layout text is compared as a whole string, so a change in attribute order, defaults,
// escaping or line breaks fails the test.
class ComponentExportTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        // The number lists after the images are the cut positions, and they surface in the exports
        // under names of each class: 10, 10, 20, 20 as x1, y1, x2, y2 of the window, 7, 7 as cutx
        // and cuty of the box, 35 as cutsize of the mirrored bar, 19 and 33 as cutsize1 and
        // cutsize2 of the loop.
        addAtlas("rt", {{"ui/pic.png", patterned(20, 10)},
                        {"ui/win.png", patterned(30, 30), {10, 10, 20, 20}},
                        {"ui/box.png", patterned(20, 20), {7, 7, 0, 0}},
                        {"ui/bar.png", patterned(50, 20), {35, 0, 0, 0}},
                        {"ui/loop.png", patterned(50, 20), {19, 0, 33, 0}}});
    }
    std::shared_ptr<HxComponent> build(const std::string& xml) {
        const auto document = platform::XmlDocument::parse(xml);
        auto component = LayoutReader::getCompoentByXML(document.root(), nullptr, "", "rt");
        tick();  // deferred redraws
        return component;
    }
};

TEST_F(ComponentExportTest, AttributesInTheirOrderWithAwkwardCharacters) {
    struct Case {
        std::string xml, exported;
    };
    // Input and output differ on purpose. The shape reads '0xff' and writes 255, and the points
    // 0_0 and 5_5 give it width and height 5. The loop leaves out the relx and moveAction it was
    // given. The window asks for width 5 but gets 20, which is the 10 left of x1 plus the 30 - 20
    // = 10 right of x2, while its height of 90 stays.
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
        ASSERT_TRUE(component) << c.xml;
        const std::string exported = component->parseToXML();
        // The second comparison uses the exported text, not the input, because an export adds
        // defaults and corrected sizes that the input did not have.
        EXPECT_EQ(exported, c.exported);
        // Read back, the document exports the same text again.
        EXPECT_EQ(build(exported)->parseToXML(), exported);
    }
}

TEST_F(ComponentExportTest, RecordsCarryTheirOwnKeys) {
    const auto bitmap = build("<HxBitmap name='b' src='ui/pic.png' global_click='1'/>");
    const platform::ValueMap record = bitmap->parseToJson();
    EXPECT_EQ(record.at("Class").toString(), "HxBitmap");
    EXPECT_EQ(record.at("skinId").toString(), "ui/pic.png");
    EXPECT_EQ(record.at("global_click").toNumber(), 1);
    EXPECT_EQ(record.at("buttonMode").toNumber(), 0);

    const auto window =
        build("<HxWindow name='w' file='ui/win.png' width='50' height='40'><HxShape name='a'/><HxShape name='b'/></HxWindow>");
    const platform::ValueMap frame = window->parseToJson();
    EXPECT_EQ(frame.at("skinId").toString(), "ui/win.png");
    EXPECT_EQ(frame.at("x2").toNumber(), 20);
    // The size is asserted first because the next line indexes element 1. Children keep their
    // document order, so that element is "b".
    ASSERT_EQ(frame.at("uiList").asList().size(), 2u);
    EXPECT_EQ(frame.at("uiList").asList()[1].asMap().at("name").toString(), "b");

    // The component is a temporary that lives to the end of this statement; loop keeps its own
    // copy of the record.
    const auto loop = build("<HxLoop name='l' file='ui/loop.png' width='120'/>").get()->parseToJson();
    EXPECT_EQ(loop.count("relx"), 0u);
    // The layout gives no cut size, so 33 can come from the atlas entry alone.
    EXPECT_EQ(loop.at("cutsize2").toNumber(), 33);

    const auto shape = build("<HxShape name='s' alpha='0.5' x='4'/>")->parseToJson();
    EXPECT_EQ(shape.at("x").toNumber(), 4);
    // The layout sets alpha on the shape, yet the record has no such key.
    EXPECT_EQ(shape.count("alpha"), 0u);
}

TEST_F(ComponentExportTest, TreeDumpNamesTheClassWithItsLogicalSize) {
    // The image is 30 x 30, so a width of 300 in the dump shows the size asked for, not that of
    // the picture.
    const auto window = build("<HxWindow name='w' file='ui/win.png' width='300' height='200'/>");
    const std::string dump = platform::dumpTree(*window, -1);
    EXPECT_NE(dump.find("\"class\":\"HxWindow\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"width\":300"), std::string::npos) << dump;
    // The layout names no "_bg"; the window adds that child itself.
    EXPECT_NE(dump.find("\"name\":\"_bg\""), std::string::npos) << dump;
}

}  // namespace
}  // namespace halvern::bitmapui::testing
