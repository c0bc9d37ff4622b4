#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/NotificationSource.h"

namespace platform {

using TimerId = std::uint64_t;  // 0 is never a timer
using WatchId = std::uint64_t;

// The one event thread. Everything the system does runs here, one thing at a time:
// frame ticks, timers, one-shot timeouts, input, file descriptor readiness and the tasks
// that worker threads post. Work due at the same moment runs in the order it was
// scheduled.
//
// Two clocks: the real clock, and a manual clock for tests on which time moves only by
// advance(ms). advance runs every timer and frame tick that falls due, in time order,
// including those that become due because of work done inside an earlier one.
class EventLoop {
public:
    static EventLoop& get();  // the process's loop, created on first use on the real clock

    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;
    ~EventLoop();

    // --- clocks
    // Switches to the manual clock at 0 ms, dropping everything scheduled (see reset()).
    void useManualClock();
    void useRealClock();
    bool manualClock() const;
    // Milliseconds since the loop started (the manual clock: since useManualClock()).
    std::int64_t now() const;
    // Manual clock only (throws Error on the real clock): moves time forward by ms, running
    // posted tasks, ready descriptors, timers and frame ticks as they fall due.
    void advance(std::int64_t ms);

    // --- timers
    // Runs tick every intervalMs; repeatCount ticks then stops (0: until cancelled).
    TimerId startTimer(std::int64_t intervalMs, int repeatCount, std::function<void()> tick);
    TimerId setTimeout(std::int64_t delayMs, std::function<void()> fn);
    // Cancelling inside the timer's own tick is allowed; an unknown id is ignored.
    void cancel(TimerId id);
    bool isActive(TimerId id) const;

    // --- frame ticks: tick k falls due at k * 1000 / rate ms after the rate was set
    // A tick is scheduled only while some frame listener needs one, so that an idle program
    // does not wake at the frame rate. A plain listener always needs the next tick; one
    // added with needsNextFrame is asked after each tick, and when no listener needs the
    // next one the ticks stop until wakeFrames(). They resume on the same grid.
    void setFrameRate(double framesPerSecond);
    double frameRate() const;
    ListenerId addFrameListener(std::function<void()> onFrame);
    ListenerId addFrameListener(std::function<void()> onFrame, std::function<bool()> needsNextFrame);
    void removeFrameListener(ListenerId id);
    // A listener needs ticks again: the next one falls due at the first point of the grid
    // after now; nothing changes while a tick is on the schedule.
    void wakeFrames();
    // When the frame tick on the schedule falls due; nullopt while none is.
    std::optional<std::int64_t> nextFrameDue() const;

    // --- work from other threads (the only thread-safe call of this class)
    void post(std::function<void()> task);

    // --- file descriptors
    enum FdEvents : int { Readable = 1, Writable = 2, Hangup = 4 };
    WatchId watchFd(int fd, int events, std::function<void(int readyEvents)> onReady);
    void setWatchedEvents(WatchId id, int events);
    void unwatchFd(WatchId id);

    // --- running
    // Real clock: runs until quit(), returns the exit code.
    int run();
    // Runs for ms of loop time (real clock: waits; manual clock: same as advance).
    void runFor(std::int64_t ms);
    // Waits for posted tasks and descriptors without moving the manual clock, until done()
    // holds or timeoutMs of real time pass; returns done(). For tests of worker threads.
    bool runUntil(const std::function<bool()>& done, std::int64_t timeoutMs);
    void quit(int exitCode = 0);
    bool quitRequested() const;
    int exitCode() const;

    // Drops every timer, frame listener, posted task and watch and clears quit.
    void reset();

private:
    EventLoop();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
