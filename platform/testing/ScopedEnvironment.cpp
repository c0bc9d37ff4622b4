/*
 * Saves the variable's old value, changes it, and undoes the change on destruction.
 */
#include "platform/testing/ScopedEnvironment.h"

#include <cstdlib>

namespace platform::testing {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // Copied, because setenv() may invalidate getenv()'s pointer. An empty old value still counts
    // as set.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

}  // namespace platform::testing
