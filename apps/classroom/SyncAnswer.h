#pragma once

#include <cstdint>
#include <optional>

#include "apps/classroom/CatchUp.h"
#include "apps/classroom/ControlMessage.h"
#include "apps/classroom/StudentLimits.h"

namespace classroom {

// The teacher's answer to one student's request, on that student's state topic: the nonce
// of the request, the control state, and the catch-up of the open lesson (an empty one
// when nothing is open). Binary: a version byte (1), the nonce, the control message's
// length and JSON, then the catch-up.
struct SyncAnswer {
    static constexpr std::uint8_t version = 1;

    std::uint32_t nonce = 0;
    ControlMessage control;
    CatchUp catchUp;

    platform::Bytes encode() const;
    // Nothing when it is cut short, over the limits (size, blobs), of another version, or
    // its catch-up belongs to another lesson than its control state.
    static std::optional<SyncAnswer> decode(const platform::Bytes& message, const StudentLimits& limits = {});
};

}  // namespace classroom
