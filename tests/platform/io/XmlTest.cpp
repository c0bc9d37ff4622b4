/*
 * Checks XML parsing, reading, editing, writing and copying through XmlDocument and its XmlElement
 * handles. A handle refers to its document, so a change made through it shows in the document's
 * toXml. A lookup that finds nothing gives a null element, which can still be read and then
 * behaves like an empty one. Text that is not well-formed must throw an Error whose message tells
 * the place.
 */
#include "platform/io/XmlDocument.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Error.h"

namespace platform {
namespace {

// Keeps the order of the elements, so a comparison checks the order in the document too.
std::vector<std::string> namesOf(const std::vector<XmlElement>& elements) {
    std::vector<std::string> names;
    for (const XmlElement& e : elements) names.push_back(e.name());
    return names;
}

// Sample for the reading tests. It mixes nodes that are dropped on parsing, such as comments and
// instructions, with hexadecimal and fractional numbers, escaped characters and a CDATA section.
constexpr std::string_view layout = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE layout>
<!-- screen of the lesson -->
<layout width="1280" height="0x320" name="main" nameString="ui">
    <?editor keep?>
    <HxButton x="40" y="-12.5" name="ok" listener="onOk"/>
    <!-- a comment between children -->

    <HxText name="title" textValue="标题 &amp; &lt;b&gt;">  Hello <![CDATA[<world>]]> </HxText>
    <HxWindow name="win"><HxBitmap src="a.png"/><HxBitmap src="b.png"/></HxWindow>
</layout>
)";

TEST(XmlDocumentTest, KeepsElementsAndMeaningfulTextOnly) {
    const XmlDocument doc = XmlDocument::parse(layout);
    const XmlElement root = doc.root();
    EXPECT_EQ(root.name(), "layout");
    EXPECT_EQ(namesOf(root.children()), (std::vector<std::string>{"HxButton", "HxText", "HxWindow"}));
    EXPECT_EQ(root.childCount(), 3u);
    EXPECT_EQ(root.text(), "") << "white space between elements is dropped";

    // text() joins ordinary text and CDATA. The two leading blanks stay because they share a node
    // with "Hello"; a node goes only when it is white space throughout.
    const XmlElement title = root.child("HxText");
    EXPECT_EQ(title.text(), "  Hello <world>") << "the blank after the CDATA section is a text node of its own";
    EXPECT_EQ(title.attribute("textValue"), "标题 & <b>");
    EXPECT_EQ(title.parent(), root);
    EXPECT_TRUE(root.parent().isNull());

    const std::string written = doc.toXml();
    for (const char* gone : {"<?xml", "DOCTYPE", "<!--", "<?editor"}) EXPECT_EQ(written.find(gone), std::string::npos) << gone;
    // Both sides are compared in compact form, so white space between elements in the written text
    // makes no difference.
    const XmlDocument again = XmlDocument::parse(written);
    EXPECT_EQ(again.toXml(false), doc.toXml(false));
    EXPECT_EQ(namesOf(again.root().child("HxWindow").children("HxBitmap")), (std::vector<std::string>{"HxBitmap", "HxBitmap"}));
}

TEST(XmlDocumentTest, AttributesReadAsTextOrNumbers) {
    const XmlDocument doc = XmlDocument::parse(layout);
    const XmlElement root = doc.root();
    const XmlElement button = root.child("HxButton");

    EXPECT_EQ(root.int32Attribute("width"), 1280);
    // 0x320 is 3 * 256 + 2 * 16 = 800.
    EXPECT_EQ(root.int32Attribute("height"), 800) << "hexadecimal";
    EXPECT_EQ(button.numberAttribute("y"), -12.5);
    // The fraction is cut towards zero, so -12.5 gives -12 and not -13.
    EXPECT_EQ(button.int32Attribute("y"), -12);

    // A missing attribute reads as empty text and therefore as the number 0. hasAttribute is the
    // way to tell it from one that is there but empty.
    EXPECT_FALSE(button.hasAttribute("moveAction"));
    EXPECT_EQ(button.attribute("moveAction"), "");
    EXPECT_EQ(button.numberAttribute("moveAction"), 0);
    EXPECT_EQ(button.int32Attribute("moveAction"), 0);
    EXPECT_EQ(button.uint32Attribute("moveAction"), 0u);
    // "ok" is no number: as a double it gives NaN, which becomes 0 as an integer.
    EXPECT_TRUE(std::isnan(button.numberAttribute("name"))) << "text that is no number";
    EXPECT_EQ(button.int32Attribute("name"), 0);

    // The attributes come in document order and are not sorted by name.
    EXPECT_EQ(button.attributes(), (std::vector<std::pair<std::string, std::string>>{
                                       {"x", "40"}, {"y", "-12.5"}, {"name", "ok"}, {"listener", "onOk"}}));

    // Callers can chain lookups without a test at each step, because reading a null element gives
    // empty text, 0 or no children.
    const XmlElement none = root.child("HxMissing");
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.attribute("x"), "");
    EXPECT_EQ(none.int32Attribute("x"), 0);
    EXPECT_TRUE(none.children().empty());
    EXPECT_EQ(none.text(), "");
}

// An element of `count` distinct attributes, then `repeated` once more when not empty.
std::string elementWithAttributes(int count, const std::string& repeated = "") {
    std::string text = "<a>\n  <b";
    for (int i = 0; i < count; ++i) text += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
    if (!repeated.empty()) text += " " + repeated + "='again'";
    return text + "/>\n</a>";
}

TEST(XmlDocumentTest, ManyDistinctAttributesAreRead) {
    const XmlDocument document = XmlDocument::parse(elementWithAttributes(5000));
    // The names run from n0 to n4999, so asking for the last one shows that none were cut off.
    EXPECT_EQ(document.root().children().at(0).attribute("n4999"), "4999");
}

TEST(XmlDocumentTest, ParseErrorsNameWhereTheyAre) {
    // These two strings must live as long as the table below, which holds mere views of them. The
    // repeated name comes last, after 3 and after 5000 distinct ones, so it has to be found in
    // short and long lists alike.
    const std::string fewRepeated = elementWithAttributes(3, "n0");
    const std::string manyRepeated = elementWithAttributes(5000, "n17");
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {fewRepeated, "line 2"},
        {manyRepeated, "line 2"},
        {"", "offset 0"},
        {"   ", "line 1"},
        {"<a><b></a>", "offset"},
        {"<a>\n  <b x='1' x='2'/>\n</a>", "line 2"},
        {"<a>\n\n<b>&undefined;</b>", "line 3"},
        {"text before <a/>", "offset"},
    };
    for (const auto& [text, where] : cases) {
        SCOPED_TRACE(std::string(text));
        try {
            XmlDocument::parse(text);
            // Reached only when parse did not throw, which is itself a failure here.
            ADD_FAILURE() << "parsed";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
}

TEST(XmlDocumentTest, EditsAndWritesBack) {
    XmlDocument conf = XmlDocument::parse("<?xml version='1.0'?><c><!-- keep nothing --><appid>12</appid><ver>1.7.25</ver></c>");
    XmlElement root = conf.root();
    root.child("ver").setText("1025");
    // Adds the element only when it is missing. appendChild returns the new element, so its text
    // can be set in the same statement.
    if (root.child("baseVersion").isNull()) root.appendChild("baseVersion").setText("1000");
    root.setAttribute("note", "it's <new> & \"quoted\"");
    root.child("appid").setAttribute("kind", "number");
    root.child("appid").removeAttribute("kind");

    const XmlDocument back = XmlDocument::parse(conf.toXml());
    EXPECT_EQ(back.root().child("ver").text(), "1025");
    EXPECT_EQ(back.root().child("baseVersion").int32Attribute("missing"), 0);
    EXPECT_EQ(back.root().child("baseVersion").text(), "1000");
    EXPECT_EQ(back.root().attribute("note"), "it's <new> & \"quoted\"");
    EXPECT_FALSE(back.root().child("appid").hasAttribute("kind"));
    // In an attribute the signs for less-than, ampersand and double quote are escaped, while the
    // apostrophe and greater-than stay as they are. The XML declaration and the comment of the
    // input do not come back, and the new element stands last.
    EXPECT_EQ(conf.toXml(false), R"(<c note="it's &lt;new> &amp; &quot;quoted&quot;"><appid>12</appid><ver>1025</ver><baseVersion>1000</baseVersion></c>)");

    // Empty text leaves no content behind, so the element is written in its short form.
    root.child("ver").setText("");
    EXPECT_EQ(root.child("ver").toXml(false), "<ver/>");
    root.removeChild(root.child("ver"));
    EXPECT_TRUE(root.child("ver").isNull());
}

TEST(XmlDocumentTest, CopiesAreIndependentAndElementsKeepTheirDocument) {
    // Both are declared outside the block so that they outlive the original document.
    XmlElement kept;
    XmlDocument copy;
    {
        const XmlDocument original = XmlDocument::parse("<root><item n='1'/></root>");
        // Copied before the attribute is changed, so the copy must still read "1".
        copy = original.copy();
        // The document is const, yet its elements can be edited: const guards the document object
        // and not the tree its handles refer to.
        original.root().child("item").setAttribute("n", "changed");
        kept = original.root().child("item");
    }
    EXPECT_EQ(kept.attribute("n"), "changed") << "the handle keeps its document alive";
    EXPECT_EQ(copy.root().child("item").attribute("n"), "1");

    // The element belongs to another document, so it is copied into this one. The root then has
    // two items, the old one with "1" and the new one with "changed".
    const XmlElement appended = copy.root().appendCopy(kept);
    EXPECT_EQ(appended.attribute("n"), "changed");
    EXPECT_EQ(copy.root().childCount(), 2u);
    EXPECT_EQ(XmlDocument::withRoot("conf").toXml(false), "<conf/>");
    // A default-made document has no root, and asking for it gives a null element.
    EXPECT_TRUE(XmlDocument().root().isNull());
}

}  // namespace
}  // namespace platform
