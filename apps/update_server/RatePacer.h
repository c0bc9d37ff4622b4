#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace update_server {

// Spreads a body over time at a number of bytes per second: the body goes out in chunks
// of a tenth of a second's worth, each no earlier than the rate allows, so a client sees
// its progress move about ten times a second.
class RatePacer {
public:
    static constexpr std::size_t unlimitedChunk = 64 * 1024;

    explicit RatePacer(std::uint64_t bytesPerSecond);  // 0: no limit

    bool limited() const { return bytesPerSecond_ != 0; }
    std::size_t chunkSize() const { return chunkSize_; }
    // How long after the first byte the byte at `offset` (counted from the first) may go.
    std::chrono::nanoseconds delayBefore(std::uint64_t offset) const;

private:
    std::uint64_t bytesPerSecond_;
    std::size_t chunkSize_;
};

}  // namespace update_server
