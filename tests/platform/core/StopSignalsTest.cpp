#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/core/StopSignals.h"
#include "platform/testing/ManualClockTest.h"

namespace platform {
namespace {

using StopSignalsTest = testing::ManualClockTest;

// A stop signal is a turn of the event loop like any other: it reaches the program there,
// not in a handler, one call per signal, with its name.
TEST_F(StopSignalsTest, EachSignalReachesTheProgramOnTheLoop) {
    std::vector<int> heard;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        StopSignals watch([&](int number) { heard.push_back(number); });
        const std::size_t before = heard.size();
        std::raise(signal);  // blocked: it waits for the loop
        EXPECT_EQ(heard.size(), before);
        advance(0);
        ASSERT_EQ(heard.size(), before + 1);
        EXPECT_EQ(heard.back(), signal);
    }
    EXPECT_EQ(StopSignals::name(SIGHUP), "SIGHUP");
}

TEST_F(StopSignalsTest, AProgramWithoutALoopWaitsForOne) {
    StopSignals::block();
    EXPECT_EQ(StopSignals::wait(std::chrono::milliseconds(0)), 0);
    std::raise(SIGINT);
    EXPECT_EQ(StopSignals::wait(std::chrono::milliseconds(0)), SIGINT);
}

}  // namespace
}  // namespace platform
