/*
 * Drives Timer with a manual clock, so time moves only when a test calls advance() and the
 * expected tick times are exact. The cases follow a timer through start, stop, reset and
 * completion, then through changes made while it runs: a new delay, a new repeat count,
 * destruction and a reset of the event loop.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Timer.h"
#include "platform/testing/ManualClockTest.h"

using platform::Timer;

namespace {

using TimerTest = platform::testing::ManualClockTest;

TEST_F(TimerTest, CompletesAfterTheLastTick) {
    Timer timer(100, 3);
    std::string events;
    timer.onTick([&] { events += std::to_string(timer.currentCount()); });
    timer.onComplete([&] { events += "done@" + std::to_string(now()); });
    timer.start();
    EXPECT_TRUE(timer.running());
    // Ticks fall at 100, 200 and 300, and completion follows the third at the same time. The
    // remaining 700 show that nothing fires afterwards.
    advance(1000);
    EXPECT_EQ(events, "123done@300");
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.currentCount(), 3);
}

TEST_F(TimerTest, StopKeepsTheCountAndResetClearsIt) {
    Timer timer(10, 5);
    int completions = 0;
    timer.onComplete([&] { ++completions; });
    timer.start();
    timer.start();  // no effect while running: no second schedule
    // 25 covers the ticks at 10 and 20 only; a second schedule from the repeated start() would
    // have raised the count above 2.
    advance(25);
    timer.stop();
    EXPECT_EQ(timer.currentCount(), 2);
    advance(100);
    EXPECT_EQ(timer.currentCount(), 2);
    timer.start();  // three more ticks complete it
    advance(30);
    EXPECT_EQ(timer.currentCount(), 5);
    EXPECT_EQ(completions, 1);
    timer.reset();
    EXPECT_EQ(timer.currentCount(), 0);
    EXPECT_FALSE(timer.running());
}

TEST_F(TimerTest, DestroyingTheTimerStopsIt) {
    int ticks = 0;
    {
        Timer timer(10);
        timer.onTick([&] { ++ticks; });
        timer.start();
        advance(30);
    }
    advance(100);
    EXPECT_EQ(ticks, 3);
}

TEST_F(TimerTest, HandlerMayDestroyItsOwnTimer) {
    auto timer = std::make_unique<Timer>(10, 1);
    bool completed = false;
    // The handler destroys the timer in the middle of its only tick. The timer must not touch
    // itself after that, so the completion that would be due next is not delivered.
    timer->onTick([&] { timer.reset(); });
    timer->onComplete([&] { completed = true; });
    timer->start();
    advance(50);
    EXPECT_EQ(timer, nullptr);
    EXPECT_FALSE(completed);
}

TEST_F(TimerTest, DelayChangeWhileRunningRestartsTheInterval) {
    Timer timer(100);
    std::string at;
    timer.onTick([&] { at += std::to_string(now()) + " "; });
    timer.start();
    advance(150);
    // The tick due at 200 is dropped and the new interval counts from 150, giving 180 and 210; the
    // next, at 240, lies beyond the end at 220.
    timer.setDelay(30);
    advance(70);
    EXPECT_EQ(at, "100 180 210 ");
}

TEST_F(TimerTest, RepeatCountRaisedWhileRunning) {
    Timer timer(10, 2);
    timer.start();
    advance(15);
    // One tick has passed by now, so raising the limit from 2 to 4 leaves three more before the
    // timer ends.
    timer.setRepeatCount(4);
    advance(100);
    EXPECT_EQ(timer.currentCount(), 4);
}

TEST_F(TimerTest, LoopResetLeavesTheTimerRestartable) {
    Timer timer(10);
    timer.start();
    // Clearing the loop drops the pending tick. The timer has to notice and report that it is not
    // running, because start() does nothing on a running timer.
    loop().reset();
    EXPECT_FALSE(timer.running());
    timer.start();
    advance(10);
    EXPECT_EQ(timer.currentCount(), 1);
}

}  // namespace
