#pragma once

#include <string>
#include <vector>

#include "platform/core/LogSink.h"

namespace platform {

// Inside the runtime and its test harness only (used by Log and LogCapture): not part of
// its API. Keeps the lines in memory; tests read them back.
class CaptureLogSink : public LogSink {
public:
    void write(std::string_view line) override;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;  // some line holds the fragment
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

}  // namespace platform
