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

// The message of the exception being handled, for a log line: what() of a standard
// exception, "unknown failure" for anything else. Call it inside a catch block only.
std::string currentExceptionMessage();

}  // namespace platform
