// The HTML subset of text fields on any text: what the writer makes of what was read reads
// back to the same text. Parsing only, so that a run tries many inputs; fuzz_text_field
// lays the markup out in a field.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/display/HtmlText.h"

namespace {

// Paragraph ends and <br> may come back as another line break character.
std::string withoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const std::string_view html = fuzzing::textOf(data, size);
    const platform::TextFormat base = platform::TextFormat::defaults();

    const platform::TextContent content = platform::HtmlText::parse(html, base);
    const std::string written = platform::HtmlText::write(content, base);
    const platform::TextContent reread = platform::HtmlText::parse(written, base);
    fuzzing::require(withoutLineBreaks(reread.text()) == withoutLineBreaks(content.text()),
                     "written HTML reads back to the same text but the line breaks");
    return 0;
}
