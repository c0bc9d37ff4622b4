#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Value.h"

namespace classroom {

// One plug-in blob as it travels: the lesson it belongs to (a number the teacher draws
// when it opens the plug-in), its place in that lesson (1, 2, ...) and the blob itself.
// The numbers let a student drop what a reconnect delivers twice and put late ones in order.
struct BlobMessage {
    std::uint32_t session = 0;
    std::uint32_t sequence = 0;
    platform::Bytes blob;

    platform::Bytes encode() const;
    // Nothing when the message is shorter than its header.
    static std::optional<BlobMessage> decode(const platform::Bytes& message);
};

}  // namespace classroom
