#pragma once

#include <memory>
#include <string_view>

namespace platform {

class LogSink;

// Writes one line to the debug log (standard error unless another sink is installed).
void trace(std::string_view line);

// The process-wide debug log. It has exactly one sink; installing a sink returns the
// previous one so that a scope (a test, a --log option) can put it back.
class Log {
public:
    // A null sink stands for standard error.
    static std::shared_ptr<LogSink> setSink(std::shared_ptr<LogSink> sink);
    static std::shared_ptr<LogSink> sink();
};

}  // namespace platform
