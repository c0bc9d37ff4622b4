#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Value.h"

namespace classroom {

// The retained catch-up of a lesson: every blob since the plug-in was opened, the first
// being number 1, for a student who joins late or lost some while its link was down.
struct CatchUp {
    std::uint32_t session = 0;
    std::vector<platform::Bytes> blobs;

    platform::Bytes encode() const;
    // Nothing when the message is cut short or holds more than it says.
    static std::optional<CatchUp> decode(const platform::Bytes& message);
};

}  // namespace classroom
