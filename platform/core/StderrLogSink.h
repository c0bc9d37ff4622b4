#pragma once

#include "platform/core/LogSink.h"

namespace platform {

// Inside the runtime only (the log's default sink, used by Log): not part of its API.
class StderrLogSink : public LogSink {
public:
    void write(std::string_view line) override;
};

}  // namespace platform
