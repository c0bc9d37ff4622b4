#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/TextFontMap.h"
#include "platform/display/TextFormat.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

typedef struct _cairo cairo_t;

namespace platform {

class TextContent;

// What a layout depends on besides the text.
struct TextLayoutSettings {
    double wrapWidth = -1;   // pixels; below 0 lines break only at line breaks
    double alignWidth = 0;   // width centred and right-aligned lines align in; below 0 the widest line's
    bool password = false;   // one bullet per character instead of the text
    TextRendering rendering = TextRendering::Device;
};

// One laid-out line. Positions are in text space: the layout's top left is 0, 0; x
// already holds the paragraph's alignment.
struct TextLine {
    std::size_t begin = 0;  // byte offsets into the content; end is before the line break
    std::size_t end = 0;
    double x = 0, y = 0, width = 0, height = 0;
    double baseline = 0;  // from the line's top
};

// The text of a field shaped, wrapped and measured by pango, kept for drawing and for
// mapping between positions and characters until its text or settings change. Offsets in
// and out are byte offsets into the content, also for password display.
class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Lays the content out; `empty` gives the line metrics of an empty text.
    void build(const TextContent& content, const TextFormat& empty, const TextLayoutSettings& settings);
    bool built() const;
    // How many times build() ran: lets tests and benchmarks see which edits lay text out.
    std::uint64_t buildCount() const { return buildCount_; }
    // Fonts were registered since build(): the layout must be made again.
    bool stale() const;

    // Extent of the text (0 × 0 for no text).
    double textWidth() const { return textWidth_; }
    double textHeight() const { return textHeight_; }
    // Never empty once built: an empty text has one empty line.
    const std::vector<TextLine>& lines() const { return lines_; }
    int lineAt(std::size_t offset) const;

    // The character boundary nearest to the point; onCharacter tells whether the point
    // lies on a character (not beside or below the text).
    std::size_t offsetAt(Point p, bool* onCharacter = nullptr) const;
    // Where the caret stands before the character at the offset: x, line top, 0, line height.
    Rect caretRect(std::size_t offset) const;
    // The areas the characters begin..end cover, one rectangle per line at most.
    std::vector<Rect> rangeRects(std::size_t begin, std::size_t end) const;

    // Draws the text in text space with its colours.
    void draw(cairo_t* cr) const;

private:
    struct Pango;
    std::size_t toDisplay(std::size_t offset) const;
    std::size_t fromDisplay(std::size_t index) const;
    void measureLines(const TextContent& content, const TextLayoutSettings& settings);
    // Index of the line holding the offset, and of the line at or nearest to the height.
    std::size_t lineHolding(std::size_t offset) const;
    std::size_t lineAtHeight(double y) const;

    std::unique_ptr<Pango> pango_;
    std::vector<TextLine> lines_;
    // For password display: byte offset in the content of each character, and the end.
    std::vector<std::size_t> characterStarts_;
    double textWidth_ = 0, textHeight_ = 0;
    std::uint32_t baseColor_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t buildCount_ = 0;
};

}  // namespace platform
