#pragma once

#include "platform/core/LogSink.h"

namespace platform {

class StderrLogSink : public LogSink {
public:
    void write(std::string_view line) override;
};

}  // namespace platform
