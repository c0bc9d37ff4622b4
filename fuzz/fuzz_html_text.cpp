// The HTML subset of text fields on any text: a field takes it, lays it out and writes it
// back; what it writes reads back to the same text. No stage is needed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/display/HtmlText.h"
#include "platform/display/TextField.h"
#include "platform/io/Utf8.h"

namespace {

// Paragraph ends and <br> may come back as another line break character.
std::string withoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const std::string_view html = fuzzing::textOf(data, size);
    const platform::TextFormat base = platform::TextFormat::defaults();

    const platform::TextContent content = platform::HtmlText::parse(html, base);
    const std::string written = platform::HtmlText::write(content, base);
    const platform::TextContent reread = platform::HtmlText::parse(written, base);
    fuzzing::require(withoutLineBreaks(reread.text()) == withoutLineBreaks(content.text()),
                     "written HTML reads back to the same text but the line breaks");

    platform::TextField field;
    field.setWordWrap(size % 2 == 0);
    field.setMultiline(true);
    field.setWidth(200);
    field.setHeight(100);
    field.setHtmlText(html);
    (void)field.htmlText();
    const std::string text = field.text();
    fuzzing::require(int(platform::Utf8::utf16Length(text)) == field.length(), "length counts the text's units");
    // Layout with pango: measures, lines and hit tests over whatever the markup produced.
    (void)field.textWidth();
    (void)field.textHeight();
    (void)field.numLines();
    (void)field.getCharIndexAtPoint(10, 10);
    field.setSelection(0, field.length());
    (void)field.getTextFormat();
    return 0;
}
