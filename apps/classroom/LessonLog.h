#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/core/Value.h"

namespace classroom {

// The teacher's recent blobs of the open lesson, numbered 1, 2, … in the order they were
// collected, for students that missed some. Bounded: the oldest are let go once the kept
// ones pass limitBytes (the newest is always kept).
class LessonLog {
public:
    explicit LessonLog(std::size_t limitBytes) : limitBytes_(limitBytes) {}

    void begin(std::uint32_t session);
    std::uint32_t session() const { return session_; }
    // Its sequence number.
    std::uint32_t append(platform::Bytes blob);
    // The number of the newest blob; 0 before the first.
    std::uint32_t lastSequence() const { return last_; }
    // The number of the oldest blob kept (lastSequence() + 1 when none is).
    std::uint32_t firstKept() const { return last_ + 1 - std::uint32_t(blobs_.size()); }
    // nullptr when it was never there or has been let go.
    const platform::Bytes* blob(std::uint32_t sequence) const;
    // How many blobs were let go since begin().
    std::uint32_t letGo() const { return firstKept() - 1; }

private:
    std::size_t limitBytes_;
    std::uint32_t session_ = 0;
    std::uint32_t last_ = 0;
    std::size_t bytes_ = 0;
    std::deque<platform::Bytes> blobs_;
};

}  // namespace classroom
