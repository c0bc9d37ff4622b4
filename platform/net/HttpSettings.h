#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Process-wide settings of HTTP transfers. Each transfer takes a copy when it starts, so a
// change applies to the transfers started after it.
struct HttpSettings {
    // PEM file of certificates trusted in addition to the system's authorities (a school's
    // own update server, for instance). Empty: the system's authorities only.
    std::string extraCaFile;
    int maxRedirects = 10;
    // A server that does not accept within this time is given up quickly, so the caller can retry.
    std::int64_t connectTimeoutMs = 10'000;
    // A transfer that receives nothing for this long fails instead of hanging forever.
    std::int64_t stallTimeoutMs = 60'000;
    std::string userAgent = "vemo/1.0";

    static HttpSettings current();
    static void set(HttpSettings settings);
};

}  // namespace platform
