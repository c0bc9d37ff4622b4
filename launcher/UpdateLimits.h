#pragma once

#include <cstdint>

namespace platform {
class ConfigFile;
}

namespace launcher {

// Bounds on what one update query may cost, so that a broken or hostile update service
// costs seconds and a little memory rather than minutes, gigabytes and a worn-out disk.
// Each can be set in main.conf (or mainlocal.conf) by an optional element of the same name.
struct UpdateLimits {
    std::uint64_t maxReplyBytes = 1024 * 1024;
    std::uint32_t maxReplyVersions = 1000;
    std::uint32_t maxReplyFiles = 10'000;
    // From sending the query to having the whole reply.
    std::int64_t queryTimeoutMs = 30'000;

    // The defaults, overridden by the positive whole numbers the configuration holds.
    static UpdateLimits from(const platform::ConfigFile& conf);
};

}  // namespace launcher
