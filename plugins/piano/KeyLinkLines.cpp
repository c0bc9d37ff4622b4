/*
 * Assembles lines across reads: each pass takes the bytes up to the next break, and partial_ and
 * overlong_ carry an unfinished line into the next call.
 */
#include "plugins/piano/KeyLinkLines.h"

namespace plugins::piano {

std::vector<std::string> KeyLinkLines::take(std::string_view received) {
    std::vector<std::string> lines;
    while (!received.empty()) {
        const auto end = received.find_first_of("\r\n");
        const std::string_view piece = received.substr(0, end);
        if (!overlong_) {
            if (partial_.size() + piece.size() > kMaxLine) {
                overlong_ = true;
                partial_.clear();
            } else {
                partial_.append(piece);
            }
        }
        if (end == std::string_view::npos) break;
        // The LF of a CR LF pair ends an empty line, which is skipped here.
        if (!overlong_ && !partial_.empty()) lines.push_back(std::move(partial_));
        partial_.clear();
        overlong_ = false;
        received.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace plugins::piano
