#pragma once

#include <string>
#include <string_view>

namespace platform {

// Named string settings that a program hands to the extensions and services it loads
// (which cannot see its command line). Process-wide; safe to use from any thread.
//
// Keys in use:
//   permission   what the device-services extension answers a permission check:
//                "granted" (also when unset), "denied", or "none" (it never answers).
class HostSettings {
public:
    static constexpr std::string_view kPermission = "permission";

    static void set(std::string_view key, std::string_view value);
    // The value, or fallback when the key is not set.
    static std::string get(std::string_view key, std::string_view fallback = {});
    static bool has(std::string_view key);
    // Unsets one key; false when it was not set.
    static bool remove(std::string_view key);
    // Unsets every key.
    static void clear();
};

}  // namespace platform
