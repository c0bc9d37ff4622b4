/*
 * Splits incoming bytes at line feeds, carrying the unfinished line and its cut mark from one
 * add() to the next; take() hands both over and resets them for the following line.
 */
#include "platform/io/LineBuffer.h"

namespace platform {

std::vector<LineBuffer::Line> LineBuffer::add(std::string_view bytes) {
    std::vector<Line> lines;
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // Cannot wrap below zero, as partial_ never grows past maxLine_.
        const std::size_t room = maxLine_ - partial_.size();
        if (piece.size() > room) cut_ = true;
        partial_.append(piece.substr(0, room));
        if (end == std::string_view::npos) break;
        lines.push_back(take());
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<LineBuffer::Line> LineBuffer::finish() {
    if (partial_.empty() && !cut_) return std::nullopt;
    return take();
}

LineBuffer::Line LineBuffer::take() {
    // In a cut line the last byte kept is not the line's end, so a carriage return there is text.
    if (!cut_ && !partial_.empty() && partial_.back() == '\r') partial_.pop_back();
    Line line{std::move(partial_), cut_};
    partial_.clear();
    cut_ = false;
    return line;
}

}  // namespace platform
