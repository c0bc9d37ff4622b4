#include "platform/core/StderrLogSink.h"

#include <cstdio>
#include <string>

namespace platform {

void StderrLogSink::write(std::string_view line) {
    // One write per line, so lines from several processes sharing the terminal stay whole.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace platform
