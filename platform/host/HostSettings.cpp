/*
 * Keeps the settings in one process-wide map behind one mutex. Each operation holds the lock while
 * it touches the map, and get() returns a copy, so no caller keeps a reference that a later set()
 * or clear() could invalidate.
 */
#include "platform/host/HostSettings.h"

#include <map>
#include <mutex>

namespace platform {
namespace {

struct Store {
    std::mutex mutex;
    // std::less<> lets find() and contains() take a string_view without building a std::string.
    std::map<std::string, std::string, std::less<>> values;
};

Store& store() {
    // Built on the first call; C++ guarantees a single initialisation even when threads race here.
    static Store instance;
    return instance;
}

}  // namespace

void HostSettings::set(std::string_view key, std::string_view value) {
    std::lock_guard lock(store().mutex);
    store().values.insert_or_assign(std::string(key), std::string(value));
}

std::string HostSettings::get(std::string_view key, std::string_view fallback) {
    std::lock_guard lock(store().mutex);
    auto found = store().values.find(key);
    return found == store().values.end() ? std::string(fallback) : found->second;
}

bool HostSettings::has(std::string_view key) {
    std::lock_guard lock(store().mutex);
    return store().values.contains(key);
}

bool HostSettings::remove(std::string_view key) {
    std::lock_guard lock(store().mutex);
    auto found = store().values.find(key);
    if (found == store().values.end()) return false;
    store().values.erase(found);
    return true;
}

void HostSettings::clear() {
    std::lock_guard lock(store().mutex);
    store().values.clear();
}

}  // namespace platform
