#pragma once

#include <string_view>

namespace platform {

// Receives every line written with trace(), one UTF-8 line per call, without newline.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(std::string_view line) = 0;
};

}  // namespace platform
