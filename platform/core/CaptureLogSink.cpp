/*
 * Appends a copy of each written line to a vector; contains scans them in order for a
 * case-sensitive substring match.
 */
#include "platform/core/CaptureLogSink.h"

#include <algorithm>

namespace platform {

void CaptureLogSink::write(std::string_view line) { lines_.emplace_back(line); }

bool CaptureLogSink::contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [fragment](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    });
}

}  // namespace platform
