// A text field given any HTML text: it takes the markup, lays it out with pango, and
// answers measures, line counts, hit tests and selections over whatever came out. Each
// input costs a layout, so this target tries far fewer inputs than the parsers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/display/TextField.h"
#include "platform/io/Utf8.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    platform::TextField field;
    field.setWordWrap(size % 2 == 0);
    field.setMultiline(true);
    field.setWidth(200);
    field.setHeight(100);
    field.setHtmlText(fuzzing::textOf(data, size));
    (void)field.htmlText();
    const std::string text = field.text();
    fuzzing::require(int(platform::Utf8::utf16Length(text)) == field.length(), "length counts the text's units");
    (void)field.textWidth();
    (void)field.textHeight();
    (void)field.numLines();
    (void)field.getCharIndexAtPoint(10, 10);
    field.setSelection(0, field.length());
    (void)field.getTextFormat();
    return 0;
}
