#pragma once

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "platform/core/EventLoop.h"
#include "platform/testing/LogCapture.h"

namespace platform::testing {

// A test on the manual clock: the loop starts empty at 0 ms, the debug log is captured,
// and both are put back afterwards (the loop emptied, its clock as it was before).
// SetUp empties the loop, so a derived fixture schedules its timers and frame listeners
// in its own SetUp (after this one's), not in its constructor.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    EventLoop& loop() const { return EventLoop::get(); }
    void advance(std::int64_t ms) const { loop().advance(ms); }
    std::int64_t now() const { return loop().now(); }
    LogCapture& log() { return *log_; }

private:
    bool wasManual_ = false;
    std::optional<LogCapture> log_;
};

}  // namespace platform::testing
