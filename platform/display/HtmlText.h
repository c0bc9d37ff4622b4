#pragma once

#include <string>
#include <string_view>

#include "platform/display/TextContent.h"
#include "platform/display/TextFormat.h"

namespace platform {

// The HTML subset of text fields, read into formatted text and written back.
//
// Tags (any case, attributes in single, double or no quotes): <font color='#rrggbb'
// size='n' (or '+n' / '-n') face='name' letterSpacing='n'>, <b>, <i>, <u>, <br>,
// <p align='left|center|right'>, <a href='...'>, <textformat leading='n'>. Entities:
// &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric ones. Unknown tags are ignored, a
// closing tag closes everything opened after its opening tag, stray '<' and '&' are
// text, and nothing the markup holds can make reading fail.
class HtmlText {
public:
    // Text without markup takes `base` (a complete format).
    static TextContent parse(std::string_view html, const TextFormat& base);
    // One <P> per paragraph with the format of each run spelt out; an empty text is one
    // empty paragraph in `fallback`. Reading it back gives the same text with the same
    // formats on every character but the line breaks.
    static std::string write(const TextContent& content, const TextFormat& fallback);
    // & < > " ' as entities.
    static std::string escape(std::string_view text);
};

}  // namespace platform
