#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Value.h"

namespace classroom {

// A student's request for the teacher's state, on its own sync topic:
// {"nonce":7,"session":123,"applied":40}: what it has (the lesson and how many of its blobs),
// so that the teacher sends only what is missing; the nonce comes back with the answer.
struct SyncRequest {
    std::uint32_t nonce = 0;
    std::uint32_t session = 0;  // 0: none
    std::uint32_t applied = 0;

    platform::Bytes encode() const;
    static std::optional<SyncRequest> decode(const platform::Bytes& message);
};

}  // namespace classroom
