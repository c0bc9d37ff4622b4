// The text component: how its element reads and writes back, its background and bevel,
// input and password modes, bindings, links, the tip popup and the drag-to-change value,
// driven through the stage's input where a user would act.
#include <gtest/gtest.h>

#include "ToolkitTest.h"
#include "platform/core/DynamicObject.h"
#include <limits>

#include "platform/display/Bitmap.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "toolkit/bitmapui/HxWindow.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/display/TextEvent.h"
#include "platform/display/TextField.h"
#include "platform/io/XmlDocument.h"
#include "platform/testing/InputInjector.h"
#include "toolkit/bitmapui/HxHoverText.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/IHxEditor.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/bitmapui/NSEditor.h"
#include "toolkit/bitmapui/StyleSettings.h"
#include "toolkit/ui/IUserInfoContainer.h"

namespace halvern::bitmapui::testing {
namespace {

using platform::Value;
using platform::ValueList;

// Each test gets its own fixture; elements come either from build, through the layout reader, or
// from HxText's constructors. The two paths differ in their defaults, which several tests below
// compare.
class HxTextTest : public ToolkitTest {
protected:
    // The element is read with a null container. The cast yields null when the element builds
    // something other than an HxText, so callers that dereference the result at once depend on the
    // element name being right.
    std::shared_ptr<HxText> build(const std::string& xml) {
        const auto document = platform::XmlDocument::parse(xml);
        return std::dynamic_pointer_cast<HxText>(LayoutReader::getCompoentByXML(document.root(), nullptr));
    }
    // Injected clicks and keys reach only what hangs in the stage's tree, so a test that uses
    // input() must pass its text through here first. The same pointer comes back so that a
    // construction can be wrapped in the call.
    std::shared_ptr<HxText> onStage(std::shared_ptr<HxText> text) {
        stage().addChild(text);
        return text;
    }
    // A new injector is made per call, all over the one stage. The press, move and release of a
    // drag therefore come from three different objects, and nothing can be remembered in the
    // injector between them.
    platform::testing::InputInjector input() { return platform::testing::InputInjector(stage()); }
};

// Property source backed by a plain map. It ignores its displayers, so changing a value tells
// nobody and a bound text shows the change only after its own update().
class Properties : public ui::IUserInfoContainer {
public:
    void addDisplayer(const std::shared_ptr<ui::IUserInfoDisplayer>&) override {}
    void removeDisplayer(const std::shared_ptr<ui::IUserInfoDisplayer>&) override {}
    // Looking up an unknown name inserts a default Value under it instead of failing.
    Value getPro(const std::string& name) override { return values[name]; }
    std::map<std::string, Value> values;
};

TEST_F(HxTextTest, ElementDefaultsThatSurprise) {
    // The placeholder shows nothing at run time; a missing filterColor is a black glow.
    const auto t = build("<HxText textValue='文字' width='80' height='20'/>");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text(), "");
    // fontBorder() holds the glow's colour, so 0 means a black glow and -1 means none; the single
    // filter below is that glow.
    EXPECT_EQ(t->fontBorder(), 0);
    ASSERT_EQ(t->textField()->filters().size(), 1u);
    EXPECT_EQ(t->textField()->filters()[0].color, 0u);
    EXPECT_EQ(t->width(), 80);

    // Written back with filterColor='-1', it reads back with no glow.
    const auto plain = std::make_shared<HxText>("abc");
    const auto again = build(plain->parseToXML());
    EXPECT_EQ(again->fontBorder(), -1);
    EXPECT_TRUE(again->textField()->filters().empty());
    EXPECT_EQ(again->text(), "abc");

    // A text built in code and never sized is 0 by 0.
    EXPECT_EQ(plain->width(), 0);
    EXPECT_EQ(plain->height(), 0);
}

TEST_F(HxTextTest, PlaceholderStaysInTheEditor) {
    // Both callbacks do nothing: the mere presence of an editor makes the reader keep textValue as
    // the text.
    class Editor : public IHxEditor {
    public:
        void configListener(const std::shared_ptr<HxComponent>&) override {}
        void unconfigListener(const std::shared_ptr<HxComponent>&) override {}
    };
    NSEditor::setEditor(std::make_shared<Editor>());
    EXPECT_EQ(build("<HxText textValue='文字'/>")->text(), "文字");
    // The editor is set through a static call and outlives this test's locals, so it is withdrawn
    // here. The check above is an EXPECT, which lets this line run even when the comparison fails.
    NSEditor::setEditor(nullptr);
}

TEST_F(HxTextTest, ExportsExactlyAndReadsBack) {
    // The text holds an apostrophe, an opening bracket and an ampersand, which would break a
    // single-quoted attribute if written raw. The closing bracket is harmless there and is
    // expected unescaped. The two numbers come out as fontColor and bgColor, in hex without
    // padding to six digits.
    auto t = std::make_shared<HxText>("it's <b> & co", 0x12ab, 0x102030);
    t->setName("caption");
    t->setSize(90, 24);
    t->setFontSize(14);
    // Only the left-top colour is set, yet the expected export carries the same value in rbColor,
    // because the setter fills an unset right-bottom colour too.
    t->setLtBorder(0xffffff);
    t->setIsPassword(true);
    const std::string xml = t->parseToXML();
    EXPECT_EQ(xml.substr(0, 9), "<HxText  ");
    EXPECT_NE(xml.find("  textValue='it&apos;s &lt;b> &amp; co' tip='null' binding='' scriptVarBinding='' textID='' "
                       "fontSize='14' fontColor='0x12ab' alignType='0' wrapType='0' fontFamily='' filterColor='-1' "
                       "width='90' height='24' type='0' bgComponent='' bold='0' bgColor='0x102030' "
                       "ltColor='0xffffff' rbColor='0xffffff' password='1'/>\n"),
              std::string::npos)
        << xml;

    const auto back = build(xml);
    EXPECT_EQ(back->text(), "it's <b> & co");
    EXPECT_EQ(back->name(), "caption");
    // Comparing the whole text also covers the attributes that the search above does not spell
    // out.
    EXPECT_EQ(back->parseToXML(), xml);
}

TEST_F(HxTextTest, InputColoursComeFromTheStyleOnlyInCode) {
    // Three different colours, so that a mix-up between background, left-top and right-bottom
    // would show.
    auto& style = HxStyle::settings();
    style.defaultTextInputBg = 0x111111;
    style.defaultTextBorderInputLt = 0x222222;
    style.defaultTextBorderInputRb = 0x333333;
    // An element of type 1 that names no colours keeps -1 for all three. The style's colours must
    // not slip in here, or an export would write them out as if the layout had asked for them.
    const auto read = build("<HxText type='1' width='50' height='20'/>");
    EXPECT_EQ(read->type(), HxText::TYPE_INPUT);
    EXPECT_EQ(read->bgColor(), -1);
    EXPECT_EQ(read->ltBorder(), -1);
    EXPECT_EQ(read->rbBorder(), -1);

    HxText coded;
    // Calling setType directly does take the colours from the style, and it makes the field
    // selectable.
    coded.setType(1);
    EXPECT_TRUE(coded.textField()->selectable());
    EXPECT_EQ(coded.bgColor(), 0x111111);
    EXPECT_EQ(coded.ltBorder(), 0x222222);
    EXPECT_EQ(coded.rbBorder(), 0x333333);
    coded.setType(2);  // anything but 1 is display-only
    EXPECT_EQ(coded.type(), HxText::TYPE_COMMON);
    EXPECT_FALSE(coded.textField()->selectable());
}

TEST_F(HxTextTest, PropertyRulesInATable) {
    HxText t("x");
    t.setWrapFlg(1);
    EXPECT_TRUE(t.multiline());
    // Only 1 turns wrapping on; the 2 is not stored but becomes 0.
    t.setWrapFlg(2);
    EXPECT_FALSE(t.multiline());
    EXPECT_EQ(t.wrapFlg(), 0u);

    t.setAlign(HxText::RIGHT);
    t.setAlign(7);  // unknown code: alignment kept, code stored
    EXPECT_EQ(t.align(), HxText::RIGHT);
    EXPECT_EQ(t.alignType(), 7u);

    // A missing value means different things to the two setters: setText clears the text,
    // setHtmlText leaves it as it was.
    t.setText(std::nullopt);
    EXPECT_EQ(t.text(), "");
    t.setText("abc");
    t.setHtmlText(std::nullopt);
    EXPECT_EQ(t.text(), "abc");

    // Both readers take the leading number and stop at the unit: intval drops the fraction and
    // gives 42, number keeps 42.5.
    t.setText("42.5px");
    EXPECT_EQ(t.intval(), 42);
    EXPECT_DOUBLE_EQ(t.number(), 42.5);

    // After unsetup the text reads as empty and later writes are dropped without an error.
    t.unsetup();
    t.setText("after");
    EXPECT_EQ(t.text(), "");
}

TEST_F(HxTextTest, SizesPastWhatFontsTakeAreClamped) {
    // "-1" read as unsigned is four billion pixels; pango takes neither that nor a line
    // spacing of two billion. The text stays drawable, as large as text gets.
    const auto huge = build("<HxText textValue='Ag' width='80' height='20' fontSize='-1'/>");
    ASSERT_TRUE(huge);
    huge->setLineHeight(std::numeric_limits<std::int32_t>::min());
    const auto normal = build("<HxText textValue='Ag' width='80' height='20' fontSize='12'/>");
    // Two bounds pin the clamp: far taller than 12-pixel text, so the size was not reset to a
    // default, yet under 2000 pixels, so it was limited.
    EXPECT_GT(huge->textHeight(), 50 * normal->textHeight());
    EXPECT_LT(huge->textHeight(), 2000);
    EXPECT_EQ(huge->fontSize(), 4294967295u);  // the layout's value is kept for the export
    platform::PixelBuffer target(80, 20);
    // Nothing is compared afterwards; the check is that drawing at the clamped size completes.
    platform::Renderer().render(*huge, target);
}

TEST_F(HxTextTest, BevelAndSkinnedBackground) {
    HxText t;
    t.setSize(40, 20);
    t.setLtBorder(0xaaaaaa);
    EXPECT_EQ(t.rbBorder(), 0xaaaaaa);
    EXPECT_TRUE(t.graphics().bounds().has_value());

    // A skin takes over from the flat colours. The two setters that follow have no effect on the
    // export, and the 0xaaaaaa set earlier is gone from it as well: both colours are written as
    // -1.
    t.setBgComponent("ui/missing.png");
    t.setBgColor(0x123456);
    t.setLtBorder(0x654321);
    EXPECT_EQ(t.bgComponent(), "ui/missing.png");
    EXPECT_NE(t.parseToXML().find("bgComponent='ui/missing.png' bold='0' bgColor='-1' ltColor='-1'"),
              std::string::npos);
    // Index 0 puts the skin below the other children. Its width of 40 comes from the setSize made
    // before the skin existed.
    EXPECT_EQ(t.getChildAt(0), t.bgWindow());
    EXPECT_EQ(t.bgWindow()->width(), 40);
}

TEST_F(HxTextTest, SkinnedInputGlowsWhileItHasTheFocus) {
    const auto t = onStage(std::make_shared<HxText>());
    t->setSize(100, 20);
    t->setType(HxText::TYPE_INPUT);
    // The picture does not exist, but the background window does, and the glow is a filter on that
    // window, so no image is needed.
    t->setBgComponent("ui/missing.png");
    input().click(10, 10);
    ASSERT_EQ(t->bgWindow()->filters().size(), 1u);
    EXPECT_EQ(t->bgWindow()->filters()[0].color, 0x2080ACu);
    tick();
    EXPECT_EQ(t->bgWindow()->filters().size(), 1u);  // still focused
    stage().setFocus(nullptr);
    // Losing the focus does not clear the glow by itself in this test's order of events; a tick is
    // run before the filters are expected to be empty.
    tick();
    EXPECT_TRUE(t->bgWindow()->filters().empty());
}

TEST_F(HxTextTest, BoundPropertyShowsAndEditsReachTheScriptVariable) {
    auto props = std::make_shared<Properties>();
    props->values["score"] = Value(17);
    HxComponent::setProBindingSource(props);
    auto caller = std::make_shared<platform::DynamicObject>();
    std::vector<std::string> reports;
    // The function registered as "string" receives the variable's name and then its value; each
    // call is noted as name=value.
    caller->set("string", Value([&](const ValueList& a) { reports.push_back(a[0].toString() + "=" + a[1].toString()); }));
    HxComponent::setCmdCaller(caller);

    const auto bound = build("<HxText binding='score' width='60' height='20'/>");
    bound->update();
    EXPECT_EQ(bound->text(), "17");
    // The first value was a number and this one is a string; the text shows either, but only once
    // update() has fetched it.
    props->values["score"] = Value("18");
    bound->update();
    EXPECT_EQ(bound->text(), "18");

    const auto t = onStage(build("<HxText type='1' scriptVarBinding='name' width='100' height='20'/>"));
    input().click(10, 10);
    // Each keystroke reports the whole text so far, not the added character, hence name=a and then
    // name=ab.
    input().type("a");
    input().type("b");
    EXPECT_EQ(t->text(), "ab");
    EXPECT_EQ(reports, (std::vector<std::string>{"name=a", "name=ab"}));
}

TEST_F(HxTextTest, PasswordIsNeverLaidOutInClear) {
    HxText narrow("iiii"), wide("WWWW");
    // Precondition for the rest: in clear the two widths differ, so their equality later can only
    // come from the masking.
    EXPECT_NE(narrow.textWidth(), wide.textWidth());
    narrow.setIsPassword(true);
    wide.setIsPassword(true);
    EXPECT_EQ(narrow.textWidth(), wide.textWidth());
    // The inner field holds the dots, one per character, while text() still returns the real
    // value.
    EXPECT_EQ(*wide.textField()->dumpText(), "••••");
    EXPECT_EQ(wide.text(), "WWWW");
}

TEST_F(HxTextTest, EventLinkReachesComponentListeners) {
    const auto t = onStage(std::make_shared<HxText>());
    t->setSize(200, 20);
    // The link text starts at the left edge, so a click at x 10 lands on it.
    t->setHtmlText("<a href='event:open'>OPEN OPEN</a>");
    std::vector<std::string> links;
    t->addEventListener(platform::TextEvent::LINK,
                        [&](platform::Event& e) { links.push_back(static_cast<platform::TextEvent&>(e).text()); });
    input().click(10, 8);
    EXPECT_EQ(links, std::vector<std::string>{"open"});
}

TEST_F(HxTextTest, TipOpensBesideTheTargetAndClosesAfterThreeSeconds) {
    const auto t = onStage(std::make_shared<HxText>("target"));
    t->setSize(50, 20);
    t->setX(10);
    // An export writes tip='null' for a text without a tip, so that word must count as no tip when
    // it is set. After both calls a click leaves the target as the stage's only child.
    t->setTip("null");
    t->setTip("");
    input().click(20, 10);
    EXPECT_EQ(stage().numChildren(), 1);

    t->setTip("hello");
    t->setTip("");  // does not withdraw the tip
    input().click(20, 10);
    ASSERT_EQ(stage().numChildren(), 2);
    // The popup starts at the target's right edge: x 10 plus width 50.
    EXPECT_EQ(t->alt()->x(), 60);
    EXPECT_EQ(t->alt()->text(), "hello");
    advance(2999);
    EXPECT_EQ(stage().numChildren(), 2);
    advance(1);
    EXPECT_EQ(stage().numChildren(), 1);

    // Closing through closeAlt also withdraws the tip, so the next click opens nothing.
    t->closeAlt(*t);
    input().click(20, 10);
    EXPECT_EQ(stage().numChildren(), 1);
}

TEST_F(HxTextTest, DraggingUpChangesTheValue) {
    struct Case {
        // per is the number of pixels for one step and step is what one adds. 35 pixels at 10 per
        // step is 3.5, cut to 3, so 5 becomes 8. For -25 it is -2.5, cut to -2, so 5 becomes 3;
        // rounding down would give 2.
        double per, step;
        std::uint32_t decimals;
        // NAN stands for no upper limit.
        double max;
        double up;
        const char* shown;
        const char* start = "5";
    } cases[] = {
        {10, 1, 0, NAN, 35, "8"},
        {10, 0.5, 2, 6, 30, "6.00"},  // 6.5 held at the maximum
        {10, 1, 0, NAN, -25, "3"},    // downward, truncated toward zero
        {10, 0.5, 2, NAN, 30, "1.50", ""},  // an empty text counts from 0
        {10, 1, 0, NAN, 20, "2", ""},
    };
    for (const auto& c : cases) {
        const auto t = onStage(std::make_shared<HxText>(c.start));
        t->setSize(50, 20);
        t->setY(100);
        t->openScrollValue(c.per, c.step, c.decimals, c.max);
        int changes = 0;
        t->addEventListener("change", [&](platform::Event&) { ++changes; });
        input().press(10, 110);
        // The text covers y 100 to 120, so most of these moves end outside it (75 for 35 up, 135
        // for 25 down). The drag has to go on there.
        input().move(10, 110 - c.up);
        input().release(10, 110 - c.up);
        EXPECT_EQ(t->text(), c.shown) << c.up;
        // How many notifications one move causes is left open; at least one is required.
        EXPECT_GE(changes, 1);
        const int sent = changes;
        input().move(10, 0);  // released: no longer followed
        EXPECT_EQ(t->text(), c.shown);
        EXPECT_EQ(changes, sent);
        // Taken off the stage so that the next case's text is the only one under the pointer.
        stage().removeChild(*t);
    }
}

TEST_F(HxTextTest, HoverTextFillsItsRowAndCentresItsIcon) {
    HxHoverText row("row");
    row.setSize(100, 30);
    row.hover();  // not enabled: nothing drawn
    EXPECT_FALSE(row.isHover());
    row.setHover(0x336699, 0.5);
    row.hover();
    EXPECT_TRUE(row.isHover());
    row.unhover();
    EXPECT_FALSE(row.isHover());
    EXPECT_TRUE(row.graphics().bounds().has_value());  // still hit-testable

    platform::Bitmap icon(std::make_shared<platform::PixelBuffer>(10, 10));
    row.setLeftPadding(30);
    row.setLeftIcon(icon);
    // Centred in the 30 pixels of left padding: (30 - 10) / 2 = 10. Vertically it is (30 - 10) / 2
    // = 10, and once the row is 50 high (50 - 10) / 2 = 20, so setSize has to place the icon
    // again.
    EXPECT_EQ(row.leftIcon()->x(), 10);
    EXPECT_EQ(row.leftIcon()->y(), 10);
    row.setSize(100, 50);
    EXPECT_EQ(row.leftIcon()->y(), 20);
    EXPECT_EQ(row.textField()->x(), 30);
    EXPECT_EQ(row.className(), "HxHoverText");
    // The class name is its own, but the row is exported as an HxText element.
    EXPECT_EQ(row.parseToXML().substr(0, 7), "<HxText");
}

}  // namespace
}  // namespace halvern::bitmapui::testing
