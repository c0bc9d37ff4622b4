/*
 * Drives the event loop on a manual clock and checks when, how often and in what order callbacks
 * run. A typical test schedules work, moves time with advance() and compares the recorded labels
 * and times with exact values. Tests with a worker thread or a pipe wait in real time through
 * runUntil(), which leaves the manual clock where it is. The tests at the end use the real clock,
 * where run() is allowed and advance() throws.
 */
#include <unistd.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Time.h"
#include "platform/testing/ManualClockTest.h"

using platform::EventLoop;

namespace {

// Records (what, when) pairs on the manual clock.
class LoopTest : public platform::testing::ManualClockTest {
protected:
    std::vector<std::pair<std::string, std::int64_t>> seen;
    // Inside a callback now() is the time it was due, not the end of the advance: advance(25) with
    // a 10 ms timer records 10 and 20.
    void mark(const std::string& what) { seen.emplace_back(what, now()); }
    using Seen = std::vector<std::pair<std::string, std::int64_t>>;
};

TEST_F(LoopTest, TimerStopsAfterItsRepeatCount) {
    const auto id = loop().startTimer(10, 3, [this] { mark("t"); });
    advance(25);
    EXPECT_EQ(seen, (Seen{{"t", 10}, {"t", 20}}));
    EXPECT_TRUE(loop().isActive(id));
    // The third tick, at 30, uses up the count, so the rest of the way to 125 brings nothing more.
    advance(100);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(loop().isActive(id));
    EXPECT_EQ(now(), 125);
}

TEST_F(LoopTest, TimerWithoutRepeatCountRunsUntilCancelled) {
    // A repeat count of 0 means no limit: 1000 ms at 100 ms each give 10 ticks.
    const auto id = loop().startTimer(100, 0, [this] { mark("t"); });
    advance(1000);
    EXPECT_EQ(seen.size(), 10u);
    loop().cancel(id);
    advance(1000);
    EXPECT_EQ(seen.size(), 10u);
    loop().cancel(id);  // twice, or an unknown id: ignored
    loop().cancel(987654);
}

TEST_F(LoopTest, ItemsDueTogetherRunInSchedulingOrder) {
    loop().startTimer(10, 2, [this] { mark("a"); });
    loop().setTimeout(20, [this] { mark("once"); });
    loop().startTimer(10, 2, [this] { mark("b"); });
    loop().startTimer(20, 1, [this] { mark("c"); });
    advance(20);
    // At 20 ms: the timeout and c were scheduled at 0, a's and b's second ticks at 10.
    EXPECT_EQ(seen, (Seen{{"a", 10}, {"b", 10}, {"once", 20}, {"c", 20}, {"a", 20}, {"b", 20}}));
}

TEST_F(LoopTest, OneShotRunsOnceAtItsTime) {
    loop().setTimeout(500, [this] { mark("done"); });
    // One millisecond short of the due time, to pin the boundary: nothing at 499, the call at 500.
    advance(499);
    EXPECT_TRUE(seen.empty());
    advance(1);
    advance(1000);
    EXPECT_EQ(seen, (Seen{{"done", 500}}));
}

TEST_F(LoopTest, WorkScheduledInsideACallbackRunsInTheSameAdvance) {
    loop().startTimer(10, 1, [this] {
        mark("outer");
        // Delays count from the running callback's time, 10, and not from the advance's end, 30.
        // So zero runs at 10 and inner at 15 and 20.
        loop().setTimeout(0, [this] { mark("zero"); });
        loop().startTimer(5, 2, [this] { mark("inner"); });
    });
    advance(30);
    EXPECT_EQ(seen, (Seen{{"outer", 10}, {"zero", 10}, {"inner", 15}, {"inner", 20}}));
}

TEST_F(LoopTest, TimerCancelledInsideItsOwnTick) {
    platform::TimerId id = 0;
    int ticks = 0;
    // id is captured by reference, as startTimer returns it only after the closure is built.
    id = loop().startTimer(10, 0, [&] {
        // The second tick cancels its own timer, which must then not be queued again for 30.
        if (++ticks == 2) loop().cancel(id);
    });
    advance(100);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(loop().isActive(id));
}

TEST_F(LoopTest, TimerCancelledByAnEarlierCallbackDueAtTheSameTime) {
    platform::TimerId victim = 0;
    // Both are due at 10 and this one was scheduled first, so it runs first; victim is already due
    // by then and must still be skipped.
    loop().setTimeout(10, [&] { loop().cancel(victim); });
    victim = loop().setTimeout(10, [this] { mark("victim"); });
    advance(10);
    EXPECT_TRUE(seen.empty());
}

TEST_F(LoopTest, FrameTicksAtThirtyFramesPerSecond) {
    loop().setFrameRate(30);
    loop().addFrameListener([this] { mark("f"); });
    advance(100);
    // Each tick is computed from the start, not by adding a rounded 33 ms, which would give 99 for
    // the third. So the 30th tick falls exactly on 1000.
    EXPECT_EQ(seen, (Seen{{"f", 33}, {"f", 66}, {"f", 100}}));
    advance(900);
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(seen.back().second, 1000);
}

TEST_F(LoopTest, FrameTicksCountFromWhenTheRateWasSet) {
    advance(10);
    loop().setFrameRate(50);  // every 20 ms from 10
    loop().addFrameListener([this] { mark("f"); });
    // Moves to 55: ticks at 30 and 50, with the next one at 70 out of reach.
    advance(45);
    EXPECT_EQ(seen, (Seen{{"f", 30}, {"f", 50}}));
    loop().setFrameRate(0);
    advance(1000);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(loop().frameRate(), 0);
}

// Ticks nobody needs are not scheduled; woken, they resume at the grid's next point after
// now (tick k at floor(k * 1000 / 30) ms), a point reached exactly counting as passed.
TEST_F(LoopTest, FrameTicksStopWhileNotNeededAndResumeOnTheGrid) {
    loop().setFrameRate(30);
    bool needed = true;
    const auto id = loop().addFrameListener([this] { mark("f"); }, [&] { return needed; });
    advance(70);
    // Set at 70, when the tick for 100 is already scheduled, so that one still runs; after it no
    // further tick is planned.
    needed = false;
    advance(30);
    EXPECT_EQ(seen, (Seen{{"f", 33}, {"f", 66}, {"f", 100}}));
    EXPECT_EQ(loop().nextFrameDue(), std::nullopt);

    // Worked through the grid: 1510 lies between ticks 45 (1500) and 46 (1533). 2500 is exactly
    // tick 75, so the next is 76 at 2533. 3033 is tick 91 rounded down, so the next is 92 at 3066.
    const struct {
        std::int64_t wokenAt, due;
    } wakes[] = {{100, 133}, {1510, 1533}, {2500, 2533}, {3033, 3066}};
    for (const auto& wake : wakes) {
        SCOPED_TRACE(wake.wokenAt);
        // wokenAt is an absolute time, so a row must lie at least 200 ms after the one before,
        // which the advance below uses up.
        advance(wake.wokenAt - now());
        loop().wakeFrames();
        loop().wakeFrames();  // still the same tick
        EXPECT_EQ(loop().nextFrameDue(), wake.due);
        seen.clear();
        // needed is still false, so one wake brings one tick, where 200 ms would otherwise hold
        // about six.
        advance(200);
        EXPECT_EQ(seen, (Seen{{"f", wake.due}}));
    }

    loop().wakeFrames();
    // Removing the last listener also drops the tick that was just woken.
    loop().removeFrameListener(id);
    EXPECT_EQ(loop().nextFrameDue(), std::nullopt);
    loop().wakeFrames();  // nobody to tick for
    EXPECT_EQ(loop().nextFrameDue(), std::nullopt);
}

TEST_F(LoopTest, TimeoutSetInAFrameTickRunsAtTheSameTime) {
    loop().setFrameRate(10);
    loop().addFrameListener([this] {
        mark("frame");
        loop().setTimeout(0, [this] { mark("later"); });
    });
    advance(100);
    EXPECT_EQ(seen, (Seen{{"frame", 100}, {"later", 100}}));
}

TEST_F(LoopTest, FrameListenersPresentAtTheTickAreCalled) {
    loop().setFrameRate(10);
    std::string order;
    platform::ListenerId second = 0;
    loop().addFrameListener([&] {
        order += '1';
        loop().removeFrameListener(second);
        loop().addFrameListener([&] { order += 'n'; });
    });
    second = loop().addFrameListener([&] { order += '2'; });
    advance(100);
    EXPECT_EQ(order, "1");
    advance(100);
    // The first tick gives 1 and the second 1n. The n added during the second tick waits for a
    // third.
    EXPECT_EQ(order, "11n");
}

TEST_F(LoopTest, ThrowingCallbackIsLoggedAndTheLoopGoesOn) {
    // Due at the same time as the next timeout, so an exception that escaped would lose that one.
    loop().setTimeout(5, [] { throw std::runtime_error("timer broke"); });
    loop().setTimeout(5, [this] { mark("next"); });
    loop().post([] { throw std::runtime_error("task broke"); });
    advance(10);
    EXPECT_EQ(seen, (Seen{{"next", 5}}));
    EXPECT_TRUE(log().contains("timer broke"));
    EXPECT_TRUE(log().contains("task broke"));
}

TEST_F(LoopTest, ResetDropsEverything) {
    loop().setFrameRate(30);
    loop().addFrameListener([this] { mark("frame"); });
    loop().startTimer(10, 0, [this] { mark("timer"); });
    loop().post([this] { mark("task"); });
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    loop().watchFd(fds[0], EventLoop::Readable, [this](int) { mark("fd"); });
    // With a byte waiting in the pipe, the watch would fire in the advance below if reset() had
    // left it in place.
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    loop().quit(3);

    loop().reset();
    EXPECT_FALSE(loop().quitRequested());
    EXPECT_EQ(loop().exitCode(), 0);
    advance(1000);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(loop().frameRate(), 30);  // the rate stays; it has no listeners now
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(LoopTest, PostedTasksRunInOrder) {
    std::string order;
    loop().post([&] {
        order += 'a';
        // Posted while the first task runs, so it queues behind b, yet the same advance(0) still
        // runs it.
        loop().post([&] { order += 'c'; });
    });
    loop().post([&] { order += 'b'; });
    advance(0);
    EXPECT_EQ(order, "abc");
}

TEST_F(LoopTest, TaskPostedFromAWorkerThreadRunsOnTheLoop) {
    const auto loopThread = std::this_thread::get_id();
    // Needs no lock: the posted task writes it on the loop's thread, which also evaluates the
    // waiting condition.
    std::thread::id ranOn;
    std::atomic<bool> started{false};
    std::thread worker([&] {
        started = true;
        for (int i = 0; i < 100; ++i) EventLoop::get().post([] {});
        EventLoop::get().post([&] { ranOn = std::this_thread::get_id(); });
    });
    EXPECT_TRUE(loop().runUntil([&] { return ranOn != std::thread::id(); }, 5000));
    worker.join();
    EXPECT_EQ(ranOn, loopThread);
    EXPECT_EQ(now(), 0);  // waiting does not move the manual clock
}

TEST_F(LoopTest, RunUntilGivesUpAfterItsTimeout) {
    EXPECT_FALSE(loop().runUntil([] { return false; }, 20));
}

TEST_F(LoopTest, WatchedPipeReportsDataAndHangup) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string received;
    int hangups = 0;
    platform::WatchId id = 0;
    // The callback needs its own id to stop the watch, and the id is known only after this call,
    // hence the capture by reference.
    id = loop().watchFd(fds[0], EventLoop::Readable, [&](int ready) {
        // ready is a set of flags, and data and hangup can arrive together, so each is tested on
        // its own.
        if (ready & EventLoop::Readable) {
            char buffer[16];
            const auto n = ::read(fds[0], buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
        }
        // A closed write end stays in that state, so without unwatching the callback would come
        // again on later passes. The advance(10) below checks that it does not.
        if (ready & EventLoop::Hangup) {
            ++hangups;
            loop().unwatchFd(id);
        }
    });
    advance(0);
    EXPECT_EQ(received, "");
    ASSERT_EQ(::write(fds[1], "ping", 4), 4);
    EXPECT_TRUE(loop().runUntil([&] { return received == "ping"; }, 5000));
    ::close(fds[1]);
    EXPECT_TRUE(loop().runUntil([&] { return hangups == 1; }, 5000));
    advance(10);
    EXPECT_EQ(hangups, 1);
    ::close(fds[0]);
}

TEST_F(LoopTest, WritableWatchCanBeSwitchedOff) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int writable = 0;
    // An empty pipe has room at once and nothing here fills it, so this end stays writable and the
    // watch could go on firing.
    const auto id = loop().watchFd(fds[1], EventLoop::Writable, [&](int ready) {
        if (ready & EventLoop::Writable) ++writable;
    });
    advance(0);
    EXPECT_GE(writable, 1);
    // An empty set of events silences the watch but leaves it registered, so unwatchFd is still
    // called at the end.
    loop().setWatchedEvents(id, 0);
    const int before = writable;
    advance(10);
    EXPECT_EQ(writable, before);
    loop().unwatchFd(id);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(LoopTest, QuitIsRememberedWithItsExitCode) {
    loop().setTimeout(10, [this] { loop().quit(4); });
    advance(10);
    EXPECT_TRUE(loop().quitRequested());
    EXPECT_EQ(loop().exitCode(), 4);
}

TEST_F(LoopTest, ManualClockOnlyMovesWhenAdvanced) {
    EXPECT_EQ(now(), 0);
    EXPECT_EQ(platform::getTimer(), 0);
    loop().runFor(250);
    EXPECT_EQ(platform::getTimer(), 250);
    // run() is refused under the manual clock, where time moves only when a test asks for it.
    EXPECT_THROW(loop().run(), platform::Error);
}

TEST(RealClock, RunReturnsTheExitCodeAfterQuit) {
    EventLoop& loop = EventLoop::get();
    // A plain test without the manual-clock fixture, so it depends on earlier tests having
    // restored the real clock.
    ASSERT_FALSE(loop.manualClock());
    EXPECT_THROW(loop.advance(1), platform::Error);
    // Clears work and any quit request left by earlier tests, which could end run() too soon.
    loop.reset();
    bool ticked = false;
    loop.setTimeout(1, [&] {
        ticked = true;
        // quit arrives from another thread while the loop is in run(). Joining inside the callback
        // does not deadlock, as post() queues the task and does not wait for it to run.
        std::thread([&loop] { loop.post([&loop] { loop.quit(7); }); }).join();
    });
    EXPECT_EQ(loop.run(), 7);
    EXPECT_TRUE(ticked);
    loop.reset();
}

TEST(Time, WallClockAndRandomFractions) {
    EXPECT_GT(platform::wallClockMs(), 1.6e12);  // after 2020
    for (int i = 0; i < 1000; ++i) {
        const double r = platform::randomFraction();
        ASSERT_GE(r, 0.0);
        // The upper bound is exclusive: 0.0 may occur, 1.0 may not.
        ASSERT_LT(r, 1.0);
    }
    EXPECT_NE(platform::randomFraction(), platform::randomFraction());
}

}  // namespace
