#pragma once

#include <string>

#include "platform/core/Event.h"

namespace platform {

// A native extension's status report, delivered on its NativeExtension.
class StatusReport : public Event {
public:
    static constexpr const char* STATUS = "status";

    StatusReport(std::string code, std::string level)
        : Event(STATUS), code_(std::move(code)), level_(std::move(level)) {}

    const std::string& code() const { return code_; }
    const std::string& level() const { return level_; }

private:
    std::string code_;
    std::string level_;
};

}  // namespace platform
