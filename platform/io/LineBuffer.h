#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Gathers text lines from bytes that arrive in pieces (a socket's reads, a pipe's): a line
// that a piece ends inside is kept until its line feed comes. The work is linear in the
// bytes, and a line holds at most maxLine bytes: the rest of a longer one is skipped up to
// its line feed, and the line is marked as cut. A carriage return before the line feed is
// not part of the line.
class LineBuffer {
public:
    struct Line {
        std::string text;
        bool cut = false;  // longer than maxLine: text is its start
    };

    explicit LineBuffer(std::size_t maxLine) : maxLine_(maxLine) {}

    // The lines these bytes complete, in order (empty ones too).
    std::vector<Line> add(std::string_view bytes);
    // At the end of the input: what is left without a line feed, as a last line.
    std::optional<Line> finish();
    // The start of the line waiting for its line feed.
    const std::string& partial() const { return partial_; }

private:
    Line take();

    std::size_t maxLine_;
    std::string partial_;
    bool cut_ = false;
};

}  // namespace platform
