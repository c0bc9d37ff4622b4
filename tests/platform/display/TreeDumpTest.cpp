/*
 * Builds one small tree on the fixture's stage and checks its JSON description, both as returned
 * text and as written to a file. The tree mixes nested containers, a tinted shape, an invisible
 * object with text and an empty bitmap. Results are parsed before they are compared, so spacing
 * and key order do not matter, while the order of children does.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DisplayTestSupport.h"
#include "platform/core/Error.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/TreeDump.h"
#include "platform/testing/TempDir.h"

namespace platform::testing {
namespace {

// Stands in for a text field: something that shows text.
class Label : public Shape {
public:
    // The dump still calls this object a "Shape", because the class does not supply a name of its
    // own; only the text sets it apart.
    std::optional<std::string> dumpText() const override { return "你好"; }
};

class TreeDumpTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        auto panel = named<DrawingContainer>("panel");
        panel->setX(10);
        panel->setY(20.5);
        panel->setScaleX(2);
        panel->setAlpha(0.5);
        auto box = named<Shape>("box");
        box->graphics().beginFill(0);
        // The box's 30 x 40 becomes 60 x 40 in the panel, whose horizontal scale is 2. The stage
        // reports 60 as well: width is the extent of the content, so the panel's x of 10 does not
        // add to it.
        box->graphics().drawRect(0, 0, 30, 40);
        // The tint zeroes the colour multipliers and moves the colour into the offsets: 0x33, 0x66
        // and 0x99 appear as 51, 102 and 153.
        ColorTransform tint = ColorTransform::tint(0x336699);
        tint.alphaOffset = -12.5;
        box->setColorTransform(tint);
        auto label = std::make_shared<Label>();
        label->setName("label");
        label->setVisible(false);
        panel->addChild(box);
        panel->addChild(label);
        stage().addChild(panel);
        stage().addChild(named<Bitmap>("picture"));
    }
};

TEST_F(TreeDumpTest, DescribesEachObjectInChildOrder) {
    nlohmann::json tree = nlohmann::json::parse(headless().dump());
    nlohmann::json expected = nlohmann::json::parse(R"({
      "class": "Stage", "name": "", "x": 0, "y": 0, "scaleX": 1, "scaleY": 1, "alpha": 1,
      "visible": true, "width": 60, "height": 40, "children": [
        {"class": "DrawingContainer", "name": "panel", "x": 10, "y": 20.5, "scaleX": 2, "scaleY": 1,
         "alpha": 0.5, "visible": true, "width": 60, "height": 40, "children": [
           {"class": "Shape", "name": "box", "x": 0, "y": 0, "scaleX": 1, "scaleY": 1, "alpha": 1,
            "visible": true, "colorTransform": {"redMultiplier": 0, "greenMultiplier": 0, "blueMultiplier": 0,
              "alphaMultiplier": 1, "redOffset": 51, "greenOffset": 102, "blueOffset": 153, "alphaOffset": -12.5},
            "width": 30, "height": 40},
           {"class": "Shape", "name": "label", "x": 0, "y": 0, "scaleX": 1, "scaleY": 1, "alpha": 1,
            "visible": false, "width": 0, "height": 0, "text": "你好"}]},
        {"class": "Bitmap", "name": "picture", "x": 0, "y": 0, "scaleX": 1, "scaleY": 1, "alpha": 1,
         "visible": true, "width": 0, "height": 0}]
    })");
    EXPECT_EQ(tree, expected) << tree.dump(2);
}

TEST_F(TreeDumpTest, WritesTheDumpToAFile) {
    TempDir dir;
    std::string path = dir.file("tree.json").string();
    writeTreeDump(stage(), path);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(nlohmann::json::parse(text.str()), nlohmann::json::parse(dumpTree(stage())));
    // Missing folders are not created; the write fails with an Error.
    EXPECT_THROW(writeTreeDump(stage(), dir.file("missing/folder/tree.json").string()), Error);
}

}  // namespace
}  // namespace platform::testing
