#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/TextFormat.h"

namespace platform {

// A stretch of text in one format; begin and end are byte offsets.
struct TextRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    TextFormat format;  // complete

    bool operator==(const TextRun& other) const = default;
};

// The text of a field and the formats of its characters: valid UTF-8 and runs that
// cover it without gaps, neighbours in different formats. Offsets are in bytes and are
// expected on character boundaries.
class TextContent {
public:
    const std::string& text() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    const std::vector<TextRun>& runs() const { return runs_; }

    // Replaces everything with the text in one format; ill-formed UTF-8 is repaired.
    void assign(std::string_view text, const TextFormat& format);
    // Replaces everything with text already cut into runs (the HTML reader's result);
    // runs that do not fit the text are dropped and gaps take `fill`.
    void assign(std::string text, std::vector<TextRun> runs, const TextFormat& fill);

    // Replaces bytes begin..end with `insert`, which takes `format`.
    void replace(std::size_t begin, std::size_t end, std::string_view insert, const TextFormat& format);
    // Sets the members `over` sets on the characters begin..end.
    void applyFormat(std::size_t begin, std::size_t end, const TextFormat& over);

    // Format of the character at the offset (the last one at the end); `fallback` when
    // there is no text.
    TextFormat formatAt(std::size_t offset, const TextFormat& fallback) const;
    // Members on which every character of begin..end agrees; `fallback` for an empty range.
    TextFormat commonFormat(std::size_t begin, std::size_t end, const TextFormat& fallback) const;

    // Offset of the start of the paragraph holding the offset, and of its end (the line
    // break or the end of the text).
    std::size_t paragraphStart(std::size_t offset) const;
    std::size_t paragraphEnd(std::size_t offset) const;

private:
    void normalize();

    std::string text_;
    std::vector<TextRun> runs_;
};

// A line break character of the text ('\n' or '\r').
bool isLineBreak(char c);

}  // namespace platform
