#include "RatePacer.h"

#include <algorithm>

namespace update_server {

RatePacer::RatePacer(std::uint64_t bytesPerSecond)
    : bytesPerSecond_(bytesPerSecond),
      chunkSize_(bytesPerSecond == 0 ? unlimitedChunk
                                     : static_cast<std::size_t>(std::clamp<std::uint64_t>(bytesPerSecond / 10, 1, unlimitedChunk))) {}

std::chrono::nanoseconds RatePacer::delayBefore(std::uint64_t offset) const {
    if (bytesPerSecond_ == 0) return {};
    // Whole seconds first, so that large offsets do not overflow the nanosecond count.
    const std::uint64_t seconds = offset / bytesPerSecond_;
    const std::uint64_t rest = offset % bytesPerSecond_;
    return std::chrono::seconds(seconds) + std::chrono::nanoseconds(rest * 1'000'000'000ull / bytesPerSecond_);
}

}  // namespace update_server
