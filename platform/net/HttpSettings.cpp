#include "platform/net/HttpSettings.h"

#include <mutex>

namespace platform {

namespace {

// Read by worker threads when their transfer starts, so guarded.
struct SharedSettings {
    std::mutex mutex;
    HttpSettings settings;
};

SharedSettings& shared() {
    static SharedSettings* const instance = new SharedSettings;
    return *instance;
}

}  // namespace

HttpSettings HttpSettings::current() {
    std::lock_guard lock(shared().mutex);
    return shared().settings;
}

void HttpSettings::set(HttpSettings settings) {
    std::lock_guard lock(shared().mutex);
    shared().settings = std::move(settings);
}

}  // namespace platform
