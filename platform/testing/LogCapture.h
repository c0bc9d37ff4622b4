#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class CaptureLogSink;
class LogSink;
}  // namespace platform

namespace platform::testing {

// Collects every trace() line for as long as it lives, then puts the previous sink back.
class LogCapture {
public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture();

    const std::vector<std::string>& lines() const;
    bool contains(std::string_view fragment) const;  // some line holds the fragment
    void clear();
    CaptureLogSink& sink() const { return *capture_; }

private:
    std::shared_ptr<CaptureLogSink> capture_;
    std::shared_ptr<LogSink> previous_;
};

}  // namespace platform::testing
