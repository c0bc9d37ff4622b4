#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The one error type of the system: a message. Raised only where a caller must stop;
// everything else reports by notification, log line or null result.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
