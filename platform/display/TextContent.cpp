/*
 * Keeps text and format runs in step through edits. Replacing, formatting and taking ready-made
 * runs each build a new list in text order, then normalize() drops empty runs and joins equal
 * neighbours. Format lookups walk that list and rely on it having no gaps.
 */
#include "platform/display/TextContent.h"

#include <algorithm>

#include "platform/io/Utf8.h"

namespace platform {

// Testing single bytes is enough, as no byte of a multi-byte UTF-8 character has these values.
bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

void TextContent::assign(std::string_view text, const TextFormat& format) {
    text_ = Utf8::sanitize(text);
    runs_.clear();
    if (!text_.empty()) runs_.push_back({0, text_.size(), format});
}

void TextContent::assign(std::string text, std::vector<TextRun> runs, const TextFormat& fill) {
    // Taken as it is, without the repair the other overload does, so it must already be valid
    // UTF-8.
    text_ = std::move(text);
    runs_.clear();
    std::size_t at = 0;
    for (TextRun& run : runs) {
        // An overlapping run is dropped whole, not trimmed: 0..5 and 3..8 over 10 bytes leave 0..5
        // and a fill run 5..10.
        if (run.begin < at || run.end > text_.size() || run.begin >= run.end) continue;
        if (run.begin > at) runs_.push_back({at, run.begin, fill});
        at = run.end;
        runs_.push_back(std::move(run));
    }
    if (at < text_.size()) runs_.push_back({at, text_.size(), fill});
    normalize();
}

void TextContent::replace(std::size_t begin, std::size_t end, std::string_view insert, const TextFormat& format) {
    // Clamping end first and then begin to it keeps the range ordered; a begin past the text
    // appends.
    end = std::min(end, text_.size());
    begin = std::min(begin, end);
    std::string added = Utf8::sanitize(insert);
    std::size_t removed = end - begin;
    std::vector<TextRun> result;
    for (const TextRun& r : runs_) {
        // A run that spans the replaced range is split: its head is kept here, its tail in the
        // second loop.
        if (r.begin < begin) result.push_back({r.begin, std::min(r.end, begin), r.format});
    }
    result.push_back({begin, begin + added.size(), format});
    for (const TextRun& r : runs_) {
        if (r.end > end) {
            std::size_t from = std::max(r.begin, end);
            // Replacing 2..5 with one byte turns a run 4..9 into 3..7. Since from is at least end,
            // the subtraction cannot wrap.
            result.push_back({from - removed + added.size(), r.end - removed + added.size(), r.format});
        }
    }
    text_.replace(begin, removed, added);
    runs_ = std::move(result);
    normalize();
}

void TextContent::applyFormat(std::size_t begin, std::size_t end, const TextFormat& over) {
    end = std::min(end, text_.size());
    if (begin >= end) return;
    std::vector<TextRun> result;
    for (const TextRun& r : runs_) {
        std::size_t innerBegin = std::max(r.begin, begin), innerEnd = std::min(r.end, end);
        if (innerBegin >= innerEnd) {
            result.push_back(r);
            continue;
        }
        if (r.begin < innerBegin) result.push_back({r.begin, innerBegin, r.format});
        result.push_back({innerBegin, innerEnd, r.format.overlaid(over)});
        if (innerEnd < r.end) result.push_back({innerEnd, r.end, r.format});
    }
    runs_ = std::move(result);
    normalize();
}

TextFormat TextContent::formatAt(std::size_t offset, const TextFormat& fallback) const {
    if (runs_.empty()) return fallback;
    for (const TextRun& r : runs_) {
        if (offset < r.end) return r.format;
    }
    return runs_.back().format;
}

TextFormat TextContent::commonFormat(std::size_t begin, std::size_t end, const TextFormat& fallback) const {
    end = std::min(end, text_.size());
    // An empty range gives the format at begin, and the fallback only when there are no runs.
    if (begin >= end) return formatAt(begin, fallback);
    std::optional<TextFormat> result;
    for (const TextRun& r : runs_) {
        if (r.end <= begin || r.begin >= end) continue;
        result = result ? result->common(r.format) : r.format;
    }
    return result ? *result : fallback;
}

std::size_t TextContent::paragraphStart(std::size_t offset) const {
    // In "ab\ncd" offset 2, the break itself, gives 0, and offset 3 gives 3.
    offset = std::min(offset, text_.size());
    while (offset > 0 && !isLineBreak(text_[offset - 1])) --offset;
    return offset;
}

std::size_t TextContent::paragraphEnd(std::size_t offset) const {
    while (offset < text_.size() && !isLineBreak(text_[offset])) ++offset;
    // Matters for an offset past the text, where the loop does not run.
    return std::min(offset, text_.size());
}

void TextContent::normalize() {
    std::vector<TextRun> merged;
    for (TextRun& r : runs_) {
        if (r.begin >= r.end) continue;
        if (!merged.empty() && merged.back().end == r.begin && merged.back().format == r.format) {
            merged.back().end = r.end;
            continue;
        }
        merged.push_back(std::move(r));
    }
    runs_ = std::move(merged);
}

}  // namespace platform
