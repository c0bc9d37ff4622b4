#pragma once

#include <optional>
#include <string>

namespace platform::testing {

// Sets an environment variable for the scope (null: removes it) and puts the old value,
// or its absence, back at the end.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace platform::testing
