/*
 * Checks how HTML text becomes plain text with a format for each character, how it is written
 * back, and how clicks on its links are reported. The first tests call the parser directly with
 * tables of markup; the next go through a TextField, setting HTML and reading formats by character
 * index. The link tests put a field on a stage and send clicks at computed positions. Broken
 * markup is expected to give some text in each case, never an error.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "platform/display/HtmlText.h"
#include "platform/display/TextEvent.h"

namespace platform::testing {
namespace {

TEST(HtmlTextTest, ReadsTheTextOfTheSubset) {
    struct Case {
        const char* html;
        const char* text;
    };
    // A line break stands between paragraphs and not after the last one, so an empty paragraph
    // between two others shows up as two breaks in a row.
    const Case cases[] = {
        {"plain", "plain"},
        {"<b>bold</b> and <i>italic</i>", "bold and italic"},
        {"one<br>two<br/>three<BR />four", "one\ntwo\nthree\nfour"},
        {"<p>first</p><p>second</p>", "first\nsecond"},
        {"<p>a</p><p></p><p>b</p>", "a\n\nb"},
        {"&amp; &lt;tag&gt; &quot;q&quot; &apos;a&apos;", "& <tag> \"q\" 'a'"},
        {"&#20013;&#x6587;&nbsp;!", "中文\xC2\xA0!"},
        {"<unknown attr='1'>kept</unknown><span>too</span>", "kepttoo"},
        {"<!-- note -->visible", "visible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(HtmlText::parse(c.html, TextFormat::defaults()).text(), c.text);
    }
}

TEST(HtmlTextTest, BrokenMarkupIsReadAsFarAsItGoes) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Markup that cannot be read as a tag or entity stays in the text as typed, but a comment that
    // never ends swallows the rest. 1114112 is 0x110000, one past the last Unicode code point, and
    // becomes U+FFFD just like the invalid byte FF.
    const Case cases[] = {
        {"<b>never closed", "never closed"},
        {"a < b and c > d", "a < b and c > d"},
        {"tail <", "tail <"},
        {"<font color='#ff0000>unterminated quote", "<font color='#ff0000>unterminated quote"},
        {"</i>stray close", "stray close"},
        {"&unknown; &#; &#xZZ; &", "&unknown; &#; &#xZZ; &"},
        {"&#1114112;", "\xEF\xBF\xBD"},
        {"<b><i>crossed</b> after</i>", "crossed after"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"<<<>>>", "<<<>>>"},
        {"<!-- never closed", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(HtmlText::parse(c.html, TextFormat::defaults()).text(), c.text);
    }
}

TEST(HtmlTextTest, TagsSetTheFormatOfTheirCharacters) {
    TextField field;
    field.setHtmlText(
        "<p align='center'><font color='#ff8000' size='20' face='DejaVu Serif'>A<b>B</b></font><u>C</u></p>"
        "<P ALIGN=\"RIGHT\"><a href='event:go'>D</a><font size='+4'>E</font><font color='#0f0'>F</font></P>");
    // The break between the paragraphs takes an index too: A, B and C are 0 to 2, the break is 3,
    // and D, E and F are 4 to 6.
    ASSERT_EQ(field.text(), "ABC\nDEF");
    TextFormat a = field.getTextFormat(0);
    EXPECT_EQ(a.color, 0xFF8000u);
    EXPECT_EQ(a.size, 20);
    EXPECT_EQ(a.font, "DejaVu Serif");
    EXPECT_EQ(a.bold, false);
    EXPECT_EQ(a.align, TextAlign::Center);
    EXPECT_EQ(field.getTextFormat(1).bold, true);
    EXPECT_EQ(field.getTextFormat(2).underline, true);
    EXPECT_EQ(field.getTextFormat(2).color, 0x000000u);  // outside the font tag
    EXPECT_EQ(field.getTextFormat(4).url, "event:go");
    EXPECT_EQ(field.getTextFormat(4).align, TextAlign::Right);
    EXPECT_EQ(field.getTextFormat(5).size, 16);  // 12 + 4
    // The short form #0f0 has each digit doubled, giving 00FF00.
    EXPECT_EQ(field.getTextFormat(6).color, 0x00FF00u);
}

TEST(HtmlTextTest, WrittenHtmlReadsBackToTheSameFormats) {
    TextField field;
    field.setHtmlText(
        "<textformat leading='3'><p align='right'><font color='#123456' size='14'>x &amp; <b>'y'</b></font></p></textformat>"
        "<p><a href=\"event:a&lt;b\"><i>link</i></a></p><p></p><p>end</p>");
    std::string written = field.htmlText();
    TextField copy;
    copy.setHtmlText(written);
    EXPECT_EQ(copy.text(), field.text());
    // The written HTML need not look like the input. It only has to be stable, so that reading it
    // and writing it again gives the same text.
    EXPECT_EQ(copy.htmlText(), written);
    for (int i = 0; i < field.length(); ++i) {
        // The format of a line break itself is not compared. Using the index on the text's bytes
        // works because this text is pure ASCII.
        if (field.text()[static_cast<std::size_t>(i)] == '\n') continue;
        EXPECT_EQ(copy.getTextFormat(i), field.getTextFormat(i)) << "character " << i;
    }
    // "x & 'y'" fills 0 to 6 and the break is 7, so 8 is the first letter of the link.
    EXPECT_EQ(copy.getTextFormat(8).url, "event:a<b");
    EXPECT_EQ(copy.getTextFormat(0).leading, 3);
}

TEST(HtmlTextTest, EscapesTextGivenAsPlainText) {
    TextField field;
    field.setText("<b>not bold</b> & so on");
    EXPECT_EQ(field.getTextFormat().bold, false);
    TextField copy;
    // The round trip only works if htmlText() escapes the angle brackets and the ampersand;
    // otherwise the tags would be read as markup and vanish from the text.
    copy.setHtmlText(field.htmlText());
    EXPECT_EQ(copy.text(), "<b>not bold</b> & so on");
}

TEST_F(TextTest, ClickOnAnEventAnchorRaisesLinkWithTheRestOfTheAddress) {
    auto field = addField(10, 10, 300, 40);
    field->setHtmlText("<a href='event:lesson:3'>open the lesson</a> plain");
    std::vector<std::string> links;
    field->addEventListener(TextEvent::LINK, [&](Event& e) { links.push_back(static_cast<TextEvent&>(e).text()); });

    // The probe is never shown. It measures the link's words alone, because the field's own width
    // includes " plain" as well.
    TextField probe;  // where the anchor ends
    probe.setText("open the lesson");
    double anchorWidth = probe.textWidth();

    // The field starts at 10 and its text 2 further in, so this hits the middle of the link.
    input().click(10 + 2 + anchorWidth / 2, 10 + 2 + field->textHeight() / 2);
    ASSERT_EQ(links.size(), 1u);
    // Only the leading "event:" is removed; the second colon belongs to the address and stays.
    EXPECT_EQ(links[0], "lesson:3");

    // The plain text and the empty part of the box are no link.
    input().click(10 + 2 + field->textWidth() - 3, 10 + 2 + field->textHeight() / 2);
    // The point lies 290 across and 35 down in a box of 300 by 40, so it is inside the field but
    // away from the text.
    input().click(10 + 290, 10 + 35);
    EXPECT_EQ(links.size(), 1u);
}

TEST_F(TextTest, LinkNotificationBubblesToTheContainer) {
    auto field = addField(0, 0, 200, 30);
    field->setHtmlText("<a href='event:x'>AAAA</a>");
    int seen = 0;
    // The listener sits on the stage and not on the field, so it hears the link only if the
    // notification travels up.
    stage().addEventListener(TextEvent::LINK, [&](Event&) { ++seen; });
    input().click(2 + field->textWidth() / 2, 2 + field->textHeight() / 2);
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace platform::testing
