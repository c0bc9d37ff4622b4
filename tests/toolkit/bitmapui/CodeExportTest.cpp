// The host container's program text that the components contribute, in C++ and in
// TypeScript, whole, for a class with default settings and one without.
#include <gtest/gtest.h>

#include "SkinFixtures.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/LayoutReader.h"

namespace halvern::bitmapui::testing {
namespace {

class CodeExportTest : public SkinTest {
protected:
    std::shared_ptr<HxComponent> build(const std::string& xml) {
        return LayoutReader::getCompoentByXML(platform::XmlDocument::parse(xml).root(), nullptr);
    }
};

TEST_F(CodeExportTest, BothFormsWhole) {
    struct Case {
        std::string xml;
        platform::ValueMap cpp, typescript;
    };
    const std::vector<Case> cases = {
        {"<HxWindow name='frame'/>",
         {{"importcode", "\t#include \"toolkit/bitmapui/HxWindow.h\"\n"},
          {"name", "\t\tstd::shared_ptr<halvern::bitmapui::HxWindow> frame;\n"},
          {"listener", ""}},
         {{"importcode", ""},
          {"name", "\t\tpublic frame?: halvern.HxWindow;\n"},
          {"listener", ""},
          {"checkcode",
           "\t\t\tif (!this.frame) {\n"
           "\t\t\t\tthis.frame = new halvern.HxWindow();\n"
           "\t\t\t\tthis.frame.x1 = 3;\n"
           "\t\t\t\tthis.frame.y1 = 3;\n"
           "\t\t\t\tthis.frame.x2 = 10;\n"
           "\t\t\t\tthis.frame.y2 = 10;\n"
           "\t\t\t\tthis.frame.setSize(100, 100);\n"
           "\t\t\t\tthis.frame.setup(this.getResource(\"defaultUI\"));\n"
           "\t\t\t\tthis.$tip += \"缺失 HxWindow frame\";\n"
           "\t\t\t\tthis.addChild(this.frame);\n"
           "\t\t\t}\n"}}},
        // A radio button has no default settings of its own, and a handler.
        {"<HxRadioBtn name='pick' listener='onPick'/>",
         {{"importcode", "\t#include \"toolkit/bitmapui/HxRadioBtn.h\"\n"},
          {"name", "\t\tstd::shared_ptr<halvern::bitmapui::HxRadioBtn> pick;\n"},
          {"listener", "\t\tvoid onPick(const platform::PointerEvent&) {\n\t\t}\n"}},
         {{"importcode", ""},
          {"name", "\t\tpublic pick?: halvern.HxRadioBtn;\n"},
          {"listener", "\t\tpublic onPick(e: PointerEvent): void {\n\t\t}\n"},
          {"checkcode",
           "\t\t\tif (!this.pick) {\n"
           "\t\t\t\tthis.pick = new halvern.HxRadioBtn();\n"
           "\t\t\t\tthis.$tip += \"缺失 HxRadioBtn pick\";\n"
           "\t\t\t\tthis.addChild(this.pick);\n"
           "\t\t\t}\n"}}},
    };
    for (const Case& c : cases) {
        const auto component = build(c.xml);
        ASSERT_TRUE(component) << c.xml;
        EXPECT_EQ(recordText(component->getAs()), recordText(c.cpp)) << c.xml;
        EXPECT_EQ(recordText(component->getTs()), recordText(c.typescript)) << c.xml;
    }
}

// No member for an automatic or missing name, nor for one that is not an identifier (the
// layout file would write into the program); no stub for the standard dispose handler, for
// "null" or for a handler name that is not an identifier; a text has no check block.
TEST_F(CodeExportTest, WhatIsLeftOut) {
    for (const std::string xml :
         {"<HxButton listener='dispose'/>", "<HxButton name='instance12' listener='null'/>",
          "<HxButton name='a;b' listener='x(); y'/>", "<HxButton name='2nd' listener='on click'/>"}) {
        const auto button = build(xml);
        EXPECT_EQ(button->getAs().at("name"), platform::Value("")) << xml;
        EXPECT_EQ(button->getAs().at("listener"), platform::Value("")) << xml;
        EXPECT_EQ(button->getTs().at("name"), platform::Value("")) << xml;
        EXPECT_EQ(button->getTs().at("listener"), platform::Value("")) << xml;
        EXPECT_EQ(button->getTs().at("checkcode"), platform::Value("")) << xml;
    }
    const auto title = build("<HxText name='title'/>");
    EXPECT_EQ(title->getTs().at("name"), platform::Value("\t\tpublic title?: halvern.HxText;\n"));
    EXPECT_EQ(title->getTs().at("checkcode"), platform::Value(""));
}

}  // namespace
}  // namespace halvern::bitmapui::testing
