#pragma once

#include <cstdint>

namespace platform {

// How much an archive may unpack to. A small archive can state, or inflate to, gigabytes;
// these bound the memory and disk one archive can take.
struct ZipLimits {
    std::uint64_t maxEntryBytes = std::uint64_t{512} << 20;   // one unpacked entry
    std::uint64_t maxArchiveBytes = std::uint64_t{2} << 30;   // all entries written from one archive
};

}  // namespace platform
