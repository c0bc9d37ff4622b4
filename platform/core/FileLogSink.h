#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/LogSink.h"

namespace platform {

// Appends each line to a file and flushes it, so a crash loses nothing already logged.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);  // throws Error when the file cannot be opened
    void write(std::string_view line) override;

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace platform
