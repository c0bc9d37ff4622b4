// Components as a layout's user meets them in hx-layout: built from the example atlas,
// driven by a script, and read back from the tree dump, the export and the log.
#include <gtest/gtest.h>

#include <filesystem>

#include "LayoutProgram.h"
#include "platform/testing/FileContent.h"

namespace e2e {
namespace {

using ComponentsInLayoutTest = LayoutProgram;

// Two values of a dumped object, as a JSON array (numbers only).
nlohmann::json both(const nlohmann::json& node, const char* a, const char* b) {
    return nlohmann::json::array({node[a], node[b]});
}

// The atlas's button.png has four 80 x 40 frames with cuts at 12, 12; tab.png four of
// 64 x 32; ok_icon.png is 16 x 16.
TEST_F(ComponentsInLayoutTest, ButtonsTakeTheirSizeIconTextAndClicks) {
    const auto icon = std::filesystem::path(TOOLKIT_ASSETS) / "media/photos/night.png";  // 100 x 100
    write("ui/file_icon.png", platform::testing::readFile(icon));
    write("script.txt", "at 10 click 310 10\nat 20 dump " + file("tree.json") + "\n");
    const std::string buttons =
        "<HxButton name='tall' width='160' height='48' file='ui/button.png'/>"
        "<HxButton name='iconOnly' y='100' width='160' height='48' file='ui/button.png' icon='ui/ok_icon.png'/>"
        "<HxButton name='fallback' y='200' file='ui/button.png' lable='OK' labelID='no_such_key'/>"
        "<HxButton name='two' x='300' file='ui/tab.png' type='2' listener='onTwo'/>"
        "<HxButton name='many' x='300' y='100' file='ui/tab.png' type='3000000'/>"
        "<HxButton name='fileIcon' y='300' width='160' height='48' file='ui/button.png' icon='ui/file_icon.png' "
        "lable='OK'/>";
    const auto result = runElements(buttons, {"--handlers", "onTwo", "--script", file("script.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto tree = this->tree("tree.json");

    // Taller and wider than its skin: stretched along both cuts.
    EXPECT_EQ(both(named(named(tree, "tall"), "_body"), "width", "height"), nlohmann::json({160, 48}));
    // An icon from the atlas on a stretched button without a label: centred on it.
    EXPECT_EQ(both(named(named(tree, "iconOnly"), "_icon"), "x", "y"), nlohmann::json({72, 16}));
    // A key the language table lacks: the layout's text stands.
    EXPECT_EQ(named(named(tree, "fallback"), "textField")["text"], "OK");
    // A skin cut into two frames clicks.
    EXPECT_NE(log().find("[hx-layout] handler onTwo called"), std::string::npos) << log();
    // Three million frames asked of a 256-pixel skin: one per column.
    EXPECT_EQ(named(named(tree, "many"), "_body")["width"], 1);
    // An icon file that arrives after the button was built stands beside the label.
    const auto button = named(tree, "fileIcon");
    const auto fileIcon = named(button, "_icon"), label = named(button, "_lable");
    EXPECT_EQ(fileIcon["width"], 100);
    EXPECT_EQ(label["x"], fileIcon["x"].get<double>() + 100);
}

TEST_F(ComponentsInLayoutTest, AFiveDirectionCharacterFacingRightStandsWhereItFacesLeft) {
    // hx-sheet-pack's walker, five rows of 96 x 128 frames and no placements.
    write("sheets.xml",
          "<sheets><character name='media/five.hxc' Frame='4' Direction='5' FrameWidth='96' FrameHeight='128' "
          "Time='150' MirrorDir='' compress='0' paint='walker'/></sheets>");
    const auto packed =
        platform::testing::ChildProcess::run({HX_SHEET_PACK_PATH, file("sheets.xml"), root_.path().string()});
    ASSERT_EQ(packed.exitCode, 0) << packed.errors;
    const std::string characters =
        "<HxCharacter name='right' x='200' src='media/five.hxc' defaultDir='-2' staticFrame='0'/>"
        "<HxCharacter name='left' x='400' src='media/five.hxc' defaultDir='2' staticFrame='0'/>";
    const auto result = runElements(characters, {"--headless", "--frames", "10", "--dump-tree", file("tree.json")});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto tree = this->tree("tree.json");
    EXPECT_EQ(both(named(named(tree, "left"), "_bmd"), "x", "scaleX"), nlohmann::json({0, 1}));
    // The left-hand row drawn flipped over the same 96 pixels right of the origin.
    EXPECT_EQ(both(named(named(tree, "right"), "_bmd"), "x", "scaleX"), nlohmann::json({96, -1}));
}

TEST_F(ComponentsInLayoutTest, ASkinFileWithoutGridPointsIsStretchedWhole) {
    // A text's background from a file, not from the atlas, has its grid points all at 0:
    // the 512 x 256 picture covers the 1024 x 512 text instead of filling one corner.
    const auto result = runElements("<HxText name='note' width='1024' height='512' textValue='Hello' "
                                    "bgComponent='ui/uiresource.png'/>",
                                    {"--headless", "--frames", "10", "--dump-tree", file("tree.json")});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(both(named(named(tree("tree.json"), "note"), "_bg"), "scaleX", "scaleY"), nlohmann::json({2, 2}));
}

TEST_F(ComponentsInLayoutTest, ATablesTitleMarkupIsExportedAsRead) {
    const std::string table = "<HxTable name='lessons'><TR text='&lt;b&gt;粗&lt;/b&gt;标题' width='120'/></HxTable>";
    const auto result = runElements(table, {"--headless", "--export-xml", file("table.xml")});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string written = platform::testing::readFile(root_.file("table.xml"));
    EXPECT_NE(written.find("text='&lt;b>粗&lt;/b>标题'"), std::string::npos) << written;
}

TEST_F(ComponentsInLayoutTest, AWindowTooLargeForAPictureIsLeftOutAndTheRestIsBuilt) {
    const auto result = runElements("<HxWindow name='huge' width='100000' height='100000' file='ui/panel.png'/>"
                                    "<HxButton name='after' file='ui/button.png'/>",
                                    {"--headless", "--dump-tree", file("tree.json")});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(log().find("[HxWindow] a window of 100000 x 100000 is larger than a picture can be"), std::string::npos)
        << log();
    const auto tree = this->tree("tree.json");
    EXPECT_TRUE(named(tree, "huge").is_null());
    EXPECT_FALSE(named(tree, "after").is_null());
}

}  // namespace
}  // namespace e2e
