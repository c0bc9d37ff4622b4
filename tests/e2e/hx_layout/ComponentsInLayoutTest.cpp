// Components as a layout's user meets them in hx-layout: built from the example atlas,
// driven by a script, and read back from the tree dump and the log.
#include <gtest/gtest.h>

#include "LayoutProgram.h"

namespace e2e {
namespace {

using ComponentsInLayoutTest = LayoutProgram;

// The atlas's button.png has four 80 x 40 frames with cuts at 12, 12; tab.png four of
// 64 x 32; ok_icon.png is 16 x 16.
TEST_F(ComponentsInLayoutTest, ButtonsTakeTheirSizeIconTextAndClicks) {
    write("layouts/buttons.xml",
          "<root nameString='demo'>"
          "<HxButton name='tall' width='160' height='48' file='ui/button.png'/>"
          "<HxButton name='iconOnly' y='100' width='160' height='48' file='ui/button.png' icon='ui/ok_icon.png'/>"
          "<HxButton name='fallback' y='200' file='ui/button.png' lable='OK' labelID='no_such_key'/>"
          "<HxButton name='two' x='300' file='ui/tab.png' type='2' listener='onTwo'/>"
          "<HxButton name='many' x='300' y='100' file='ui/tab.png' type='3000000'/>"
          "</root>");
    write("script.txt", "at 10 click 310 10\nat 20 dump " + file("tree.json") + "\n");
    const auto result = run("layouts/buttons.xml", {"--handlers", "onTwo", "--script", file("script.txt")});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto tree = this->tree("tree.json");
    const auto size = [](const nlohmann::json& node) { return std::pair(node["width"], node["height"]); };

    // Taller and wider than its skin: stretched along both cuts.
    EXPECT_EQ(size(named(named(tree, "tall"), "_body")), std::pair(nlohmann::json(160), nlohmann::json(48)));
    // An icon from the atlas on a stretched button without a label: centred on it.
    const auto icon = named(named(tree, "iconOnly"), "_icon");
    EXPECT_EQ(std::pair(icon["x"], icon["y"]), std::pair(nlohmann::json(72), nlohmann::json(16)));
    // A key the language table lacks: the layout's text stands.
    EXPECT_EQ(named(named(tree, "fallback"), "textField")["text"], "OK");
    // A skin cut into two frames clicks.
    EXPECT_NE(log().find("[hx-layout] handler onTwo called"), std::string::npos) << log();
    // Three million frames asked of a 256-pixel skin: one per column.
    EXPECT_EQ(named(named(tree, "many"), "_body")["width"], 1);
}

}  // namespace
}  // namespace e2e
