/*
 * Checks how text fields measure, wrap and fit their text, count its characters, limit its length
 * and apply formats. Fields are mostly made on their own, without a stage: a test sets properties,
 * then asks for sizes or indices that depend on them. Glyph sizes depend on the fonts in use, so
 * measurements are compared with each other or with loose bounds more than with exact pixels. The
 * text limit is shared by all fields, so the test that changes it must put it back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TextTestSupport.h"
#include "platform/core/Value.h"
#include "platform/display/TreeDump.h"
#include "platform/testing/LogCapture.h"

namespace platform::testing {
namespace {

TEST(TextFieldLayoutTest, MeasuredSizeGrowsWithTheTextAndTheFontSize) {
    TextField field;
    EXPECT_EQ(field.textWidth(), 0);
    EXPECT_EQ(field.textHeight(), 0);

    field.setText("Lens");
    double shortWidth = field.textWidth();
    double lineHeight = field.textHeight();
    EXPECT_GT(shortWidth, 10);
    EXPECT_GT(lineHeight, 8);

    field.setText("Lens and candle");
    // 15 characters against four; a factor of two leaves room for narrow letters.
    EXPECT_GT(field.textWidth(), shortWidth * 2);
    EXPECT_DOUBLE_EQ(field.textHeight(), lineHeight);

    field.setText("Lens\nand\ncandle");
    EXPECT_EQ(field.numLines(), 3);
    // Three lines should be near three times one line; 2.5 leaves room for rounding.
    EXPECT_GT(field.textHeight(), lineHeight * 2.5);

    TextFormat big;
    big.size = 36;
    // Without a range the format goes to the whole text. Three lines at size 36 must exceed six
    // lines at the default size.
    field.setTextFormat(big);
    EXPECT_GT(field.textHeight(), lineHeight * 6);
}

TEST(TextFieldLayoutTest, WordWrapBreaksLinesAtTheBoxWidth) {
    TextField field;
    field.setWidth(120);
    field.setText("the quick brown fox jumps over the lazy dog again and again");
    EXPECT_EQ(field.numLines(), 1);
    // 116 is the box of 120 less the gutter of 2 on both sides. The unwrapped line must be wider
    // than that, or wrapping would have nothing to break.
    EXPECT_GT(field.textWidth(), 116);

    field.setWordWrap(true);
    EXPECT_GT(field.numLines(), 2);
    EXPECT_LE(field.textWidth(), 120 - 2 * TextField::kGutter);

    // A wider box takes fewer lines.
    int narrowLines = field.numLines();
    field.setWidth(240);
    EXPECT_LT(field.numLines(), narrowLines);
}

TEST(TextFieldLayoutTest, WidthAndHeightSetTheBoxNotTheScale) {
    TextField field;
    field.setText("box");
    field.setWidth(150);
    field.setHeight(30);
    EXPECT_EQ(field.scaleX(), 1);
    EXPECT_EQ(field.scaleY(), 1);
    EXPECT_EQ(field.width(), 150);
    EXPECT_EQ(field.height(), 30);

    // Through a plain display object and by name too.
    DisplayObject& object = field;
    // The call goes through the base type, so it must still reach the field's own way of setting
    // the width, which resizes the box and leaves the scale at 1.
    object.setWidth(80);
    EXPECT_EQ(field.boxWidth(), 80);
    field.set("height", 44);
    EXPECT_EQ(field.boxHeight(), 44);
    EXPECT_EQ(field.scaleY(), 1);
}

TEST(TextFieldLayoutTest, FitFollowsTheTextAndKeepsTheEdgeItNames) {
    for (auto fit : {TextFit::Left, TextFit::Center, TextFit::Right}) {
        SCOPED_TRACE(textFitName(fit));
        TextField field;
        field.setX(100);
        field.setWidth(200);
        field.setHeight(100);
        field.setText("fit me");
        // The fit is set last, so the box shrinks from one that spans 100 to 300. With a fitted
        // width of 50, Left keeps x at 100, Center gives 100 + 150 / 2 = 175 and Right gives 250.
        field.setFit(fit);
        double w = field.boxWidth();
        // The 4 is the gutter of 2 on both sides; the tolerance allows for rounding to whole
        // pixels.
        EXPECT_NEAR(w, field.textWidth() + 4, 1);
        EXPECT_NEAR(field.boxHeight(), field.textHeight() + 4, 1);
        double expectedX = fit == TextFit::Left     ? 100
                           : fit == TextFit::Center ? 100 + (200 - w) / 2
                                                                   : 300 - w;
        EXPECT_NEAR(field.x(), expectedX, 0.01);

        // Growing keeps the same edge.
        double right = field.x() + w, centre = field.x() + w / 2, left = field.x();
        field.setText("fit me, and more words");
        double grown = field.boxWidth();
        EXPECT_GT(grown, w);
        // Works out the edge that the fit names from the new position and width; it must equal the
        // same edge noted before the text grew.
        double edge = fit == TextFit::Left     ? field.x()
                      : fit == TextFit::Center ? field.x() + grown / 2
                                                              : field.x() + grown;
        double kept = fit == TextFit::Left ? left : fit == TextFit::Center ? centre : right;
        EXPECT_NEAR(edge, kept, 0.01);
    }
}

TEST(TextFieldLayoutTest, FitWithWordWrapOnlyFollowsTheHeight) {
    TextField field;
    field.setWidth(100);
    field.setHeight(10);
    field.setWordWrap(true);
    // With word wrap the width decides where lines break, so it stays at 100 and only the height
    // of 10 grows with the lines.
    field.setFit(TextFit::Left);
    field.setText("several words that cannot fit on one line of a narrow box");
    EXPECT_EQ(field.boxWidth(), 100);
    EXPECT_GT(field.numLines(), 2);
    EXPECT_NEAR(field.boxHeight(), field.textHeight() + 4, 1);
}

TEST(TextFieldLayoutTest, LengthAndIndicesCountUtf16Units) {
    TextField field;
    field.setText("a中😀b");
    EXPECT_EQ(field.length(), 5);  // the emoji takes two units
    // Units 1 to 4 hold 中 and both halves of the emoji. Replacing them with one character leaves
    // "a-b" and the caret behind the dash, at 2.
    field.setSelection(1, 4);
    EXPECT_EQ(field.selectionBeginIndex(), 1);
    EXPECT_EQ(field.selectionEndIndex(), 4);
    field.replaceSelectedText("-");
    EXPECT_EQ(field.text(), "a-b");
    EXPECT_EQ(field.caretIndex(), 2);
}

TEST(TextFieldLayoutTest, ANulInTheTextIsLaidOutLikeASpace) {
    using namespace std::string_literals;
    TextField spaced;
    spaced.setText("ab cd");
    TextField withNul;
    // The s suffix makes a std::string that keeps all five characters; a bare literal would end at
    // the NUL when its length is looked for.
    withNul.setText("ab\0cd"s);

    EXPECT_EQ(withNul.length(), 5);
    EXPECT_DOUBLE_EQ(withNul.textWidth(), spaced.textWidth());  // the text after the NUL is laid out
    withNul.setSelection(0, withNul.length());
    EXPECT_EQ(withNul.selectionEndIndex(), 5);
    // A point at the right end of the text must hit a character behind the NUL, which is at index
    // 2.
    EXPECT_GT(withNul.getCharIndexAtPoint(withNul.textWidth(), 5), 2);
}

TEST(TextFieldLayoutTest, TextPastTheLimitIsCutOffWithALogLine) {
    struct Limit {
        // The limit is static and would carry over to later tests. The destructor restores it on
        // every way out of the test, a failed assertion included.
        std::size_t saved = TextField::textLimit();
        ~Limit() { TextField::setTextLimit(saved); }
    } limit;
    TextField::setTextLimit(6);
    LogCapture log;
    TextField field;
    field.setName("notes");
    // The limit of 6 holds for the whole result, not for the part added: inserting "abc" into
    // "0123" at 2 gives "01abc23", which is cut to "01abc2". A line break from HTML counts as one.
    // In the wide row 中文a and the first emoji make 5 units; the second emoji would reach 7, so it
    // is left out whole.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string kept;
    } cases[] = {
        {"plain", [&] { field.setText("0123456789"); }, "012345"},
        {"html", [&] { field.setHtmlText("<b>01</b><br>345<br>789"); }, "01\n345"},
        {"appended", [&] { field.setText("0123"), field.appendText("4567"); }, "012345"},
        {"in the middle", [&] { field.setText("0123"), field.replaceText(2, 2, "abc"); }, "01abc2"},
        // Counted in UTF-16 units, cut before a character that would cross the limit.
        {"wide", [&] { field.setText("中文a😀😀"); }, "中文a😀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a row could pass on the log line of the row before it.
        log.clear();
        c.change();
        EXPECT_EQ(field.text(), c.kept);
        EXPECT_TRUE(log.contains("[TextField] the text of notes is cut to its first 6 of "));
    }
    log.clear();
    field.setText("short");
    EXPECT_FALSE(log.contains("[TextField]"));
}

TEST(TextFieldLayoutTest, LinesPastTwoMillionPixelsKeepTheirPlace) {
    // pango's positions wrap at 2^31 units of 1/1024 pixel; 2500 lines of the largest font
    // reach about three million pixels.
    TextField one;
    TextFormat largest;
    largest.size = 1000;
    one.setDefaultTextFormat(largest);
    one.setText("x");
    // The height of one line is the yardstick for the tall field below.
    const double line = one.textHeight();
    std::string text;
    // Each round adds two units, the x and the line break, so "end" starts at index 5000.
    for (int i = 0; i < 2500; ++i) text += "x\n";
    text += "end";
    TextField field;
    field.setDefaultTextFormat(largest);
    field.setText(text);
    ASSERT_EQ(field.numLines(), 2501);
    // Allows half a pixel of rounding for each line.
    EXPECT_NEAR(field.textHeight(), 2501 * line, 2501 * 0.5);
    // 2^31 / 1024 is 2097152 pixels, so a height above 2.2 million shows that the text reaches
    // past the wrapping point.
    EXPECT_GT(field.textHeight(), 2.2e6);
    // The last line is found where it is drawn.
    const int last = field.getCharIndexAtPoint(10, TextField::kGutter + field.textHeight() - line / 2);
    EXPECT_GE(last, 2500 * 2);
}

TEST(TextFieldLayoutTest, FormatsApplyToRangesAndGetTextFormatReportsWhatTheyShare) {
    TextField field;
    field.setText("red blue");
    TextFormat red;
    red.color = 0xFF0000;
    red.bold = true;
    // The end index is not included: 0 to 3 covers just "red".
    field.setTextFormat(red, 0, 3);

    TextFormat first = field.getTextFormat(0, 3);
    EXPECT_EQ(first.color, 0xFF0000u);
    EXPECT_EQ(first.bold, true);
    TextFormat whole = field.getTextFormat();
    EXPECT_FALSE(whole.color.has_value());  // the characters disagree
    // The font is the same for all characters, so it is still reported while the colour is left
    // unset.
    EXPECT_EQ(whole.font, TextFormat::defaults().font);

    // A single index is that character.
    EXPECT_EQ(field.getTextFormat(5).color, 0x000000u);

    // textColor colours everything, and text set later too.
    field.setTextColor(0x00FF00);
    EXPECT_EQ(field.getTextFormat().color, 0x00FF00u);
    field.setText("new");
    EXPECT_EQ(field.textColor(), 0x00FF00u);
    // The bold range belonged to the old characters; new text takes the default format, where only
    // the colour was changed.
    EXPECT_EQ(field.getTextFormat().bold, false);
}

TEST(TextFieldLayoutTest, OnlyAFormatThatChangesSomethingLaysTheTextOutAgain) {
    TextField field;
    field.setText("some text");
    TextFormat red;
    red.color = 0xFF0000;
    field.setTextFormat(red);
    // Asked for its effect, not its value: the width needs a finished layout, so the count taken
    // next includes it.
    field.textWidth();
    const auto layouts = field.layoutCount();
    field.setTextFormat(red);  // what the text already has
    field.textWidth();
    EXPECT_EQ(field.layoutCount(), layouts);
    red.color = 0x00FF00;
    field.setTextFormat(red, 0, 4);
    field.textWidth();
    // Colouring four characters is a real change and costs exactly one more layout.
    EXPECT_EQ(field.layoutCount(), layouts + 1);
    EXPECT_EQ(field.getTextFormat(0, 4).color, 0x00FF00u);
}

TEST(TextFieldLayoutTest, DefaultTextFormatKeepsWhatItLeavesUnset) {
    TextField field;
    TextFormat size;
    size.size = 20;
    field.setDefaultTextFormat(size);
    TextFormat font;
    font.font = "DejaVu Serif";
    // This format sets only the font, so the size of 20 from the first call stays.
    field.setDefaultTextFormat(font);
    EXPECT_EQ(field.defaultTextFormat().size, 20);
    EXPECT_EQ(field.defaultTextFormat().font, "DejaVu Serif");

    field.setText("x");
    EXPECT_EQ(field.getTextFormat().size, 20);
}

TEST(TextFieldLayoutTest, NamedMembersReachTheField) {
    auto field = std::make_shared<TextField>();
    field->set("text", "hello");
    field->set("mode", "input");
    field->set("textColor", 0x123456);
    field->set("fit", "left");
    // The limit of 3 is set after a text of 5 and does not cut it; the appended text below is not
    // held back either, since it comes from the program.
    field->set("maxChars", 3);
    EXPECT_EQ(field->className(), "TextField");
    EXPECT_EQ(field->mode(), TextFieldMode::Input);
    EXPECT_EQ(field->get("text").toString(), "hello");
    EXPECT_EQ(field->get("length").toInt(), 5);
    EXPECT_EQ(field->get("textColor").toInt(), 0x123456);
    EXPECT_EQ(field->get("fit").toString(), "left");
    EXPECT_GT(field->get("textWidth").toNumber(), 0);
    EXPECT_EQ(field->get("numLines").toInt(), 1);

    ValueMap bold;
    bold["bold"] = true;
    // A map takes the place of a TextFormat here, and the numbers are the range. Characters 2 to 5
    // must stay as they were.
    field->call("setTextFormat", {Value(bold), 0, 2});
    EXPECT_TRUE(field->getTextFormat(0, 2).bold.value());
    EXPECT_FALSE(field->getTextFormat(2, 5).bold.value());
    field->call("appendText", {" world"});
    EXPECT_EQ(field->text(), "hello world");
}

TEST_F(TextTest, TreeDumpCarriesTheText) {
    auto field = addField(0, 0, 100, 20);
    field->setName("title");
    field->setText("课程");
    std::string dump = dumpTree(stage());
    EXPECT_NE(dump.find("\"class\": \"TextField\""), std::string::npos);
    EXPECT_NE(dump.find("\"text\": \"课程\""), std::string::npos);

    // Dumps end up in files: a password shows as bullets there too.
    field->setDisplayAsPassword(true);
    // The dump has to be made again, as the string from before still holds the text. The two
    // characters become two bullets.
    dump = dumpTree(stage());
    EXPECT_EQ(dump.find("课程"), std::string::npos);
    EXPECT_NE(dump.find("\"text\": \"\u2022\u2022\""), std::string::npos) << dump;
}

}  // namespace
}  // namespace platform::testing
