#include <gtest/gtest.h>

#include <vector>

#include "platform/net/MqttReconnectSchedule.h"

namespace {

using platform::MqttReconnectSchedule;
using platform::MqttReconnectTiming;

constexpr MqttReconnectTiming timing{1000, 30000, 10000};

// A random source that always says the same fraction.
MqttReconnectSchedule scheduleOf(std::size_t addresses, double fraction) {
    return MqttReconnectSchedule(addresses, timing, [fraction] { return fraction; });
}

// With one address every failure backs off: jittered between half and all of a wait that
// doubles up to the maximum.
TEST(MqttReconnectScheduleTest, OneAddressBacksOffWithJitterUpToTheMaximum) {
    for (const double fraction : {0.0, 0.999}) {
        auto schedule = scheduleOf(1, fraction);
        std::vector<std::int64_t> waits;
        for (int i = 0; i < 7; ++i) waits.push_back(schedule.attemptEnded(0));
        const std::vector<std::int64_t> full{1000, 2000, 4000, 8000, 16000, 30000, 30000};
        for (std::size_t i = 0; i < full.size(); ++i) {
            EXPECT_GE(waits[i], full[i] / 2) << i;
            EXPECT_LE(waits[i], full[i]) << i;
        }
        EXPECT_EQ(schedule.address(), 0u);
    }
}

// Several addresses are tried in turn, the next one at once; the backoff comes after a
// whole round has failed.
TEST(MqttReconnectScheduleTest, AddressesAreTriedInTurnBeforeBackingOff) {
    auto schedule = scheduleOf(3, 0.5);
    std::vector<std::size_t> order{schedule.address()};
    std::vector<std::int64_t> waits;
    for (int i = 0; i < 6; ++i) {
        waits.push_back(schedule.attemptEnded(0));
        order.push_back(schedule.address());
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_LE(waits[0], 200);
    EXPECT_LE(waits[1], 200);
    EXPECT_GE(waits[2], 500) << "the first round has failed";
    EXPECT_LE(waits[3], 200);
    EXPECT_GE(waits[5], 1000) << "the second round backs off further";
}

// Only a connection that stayed up a while sets the backoff back; a broker that accepts
// and drops at once is not tried faster and faster.
TEST(MqttReconnectScheduleTest, OnlyAStableConnectionResetsTheBackoff) {
    auto schedule = scheduleOf(1, 0.999);
    for (int i = 0; i < 4; ++i) schedule.attemptEnded(0);
    EXPECT_GT(schedule.attemptEnded(timing.stableMs - 1), 8000) << "up briefly: still backing off";
    EXPECT_LE(schedule.attemptEnded(timing.stableMs), 1000) << "up long enough: starts over";
}

// While a lesson runs the wait stays within the cap; a refused login is not held to it.
TEST(MqttReconnectScheduleTest, TheLessonCapBoundsEveryWaitButARefusal) {
    auto schedule = scheduleOf(1, 0.999);
    schedule.setCapMs(4000);
    for (int i = 0; i < 8; ++i) EXPECT_LE(schedule.attemptEnded(0), 4000) << i;
    EXPECT_GT(schedule.attemptEnded(0, true), 4000);
    schedule.setCapMs(0);
    EXPECT_GT(schedule.attemptEnded(0), 4000);
}

}  // namespace
