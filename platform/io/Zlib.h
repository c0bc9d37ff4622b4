#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/Value.h"

namespace platform {

// zlib streams (RFC 1950: header, deflate data, Adler-32 trailer).
class Zlib {
public:
    // Inflation stops at the first of these many output bytes, so that a small hostile file
    // cannot claim all memory.
    static constexpr std::size_t defaultMaxOutput = std::size_t{512} << 20;

    // Throws Error for corrupt or truncated data, and for output beyond maxOutput. Bytes
    // after the end of the stream are ignored, as zlib's own uncompress does.
    static Bytes inflate(std::span<const std::uint8_t> stream, std::size_t maxOutput = defaultMaxOutput);
    // level: 0 (store) .. 9 (smallest); -1 is zlib's default.
    static Bytes deflate(std::span<const std::uint8_t> data, int level = -1);
};

}  // namespace platform
