#include "platform/core/EventLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

template <class F>
void runGuarded(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        trace(std::string("[EventLoop] ") + what + " failed: " + e.what());
    } catch (...) {
        trace(std::string("[EventLoop] ") + what + " failed");
    }
}

int toPollEvents(int events) {
    return ((events & EventLoop::Readable) ? POLLIN : 0) | ((events & EventLoop::Writable) ? POLLOUT : 0);
}

int fromPollEvents(short revents) {
    int ready = 0;
    if (revents & POLLIN) ready |= EventLoop::Readable;
    if (revents & POLLOUT) ready |= EventLoop::Writable;
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) ready |= EventLoop::Hangup;
    return ready;
}

constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max() / 2;

}  // namespace

struct EventLoop::State {
    using Clock = std::chrono::steady_clock;
    using Callback = std::shared_ptr<std::function<void()>>;

    // One entry of the schedule: a timer's next tick or the next frame tick. Entries are
    // never removed from the heap; one whose timer was cancelled or rescheduled, or a
    // frame tick no longer wanted, is stale.
    struct Scheduled {
        std::int64_t due;
        std::uint64_t seq;
        TimerId timer;  // 0 for a frame tick
    };
    struct RunsLater {
        bool operator()(const Scheduled& a, const Scheduled& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    struct TimerRecord {
        std::int64_t interval;
        int remaining;  // ticks still to run; 0 runs until cancelled
        Callback tick;
        std::uint64_t seq;  // of its live schedule entry
    };
    struct FrameListener {
        ListenerId id;
        Callback onFrame;
        std::shared_ptr<std::function<bool()>> needsNextFrame;  // null: always
    };
    struct Watch {
        int fd;
        int events;
        std::shared_ptr<std::function<void(int)>> onReady;
    };

    Clock::time_point realStart = Clock::now();
    bool manual = false;
    std::int64_t manualNow = 0;

    std::priority_queue<Scheduled, std::vector<Scheduled>, RunsLater> schedule;
    std::uint64_t nextSeq = 0;
    std::unordered_map<TimerId, TimerRecord> timers;
    TimerId lastTimerId = 0;

    double frameRate = 0;
    std::int64_t frameOrigin = 0;
    std::int64_t frameIndex = 0;  // the frame tick on the schedule, or else the last one run
    std::uint64_t frameSeq = 0;   // of the frame tick on the schedule; 0: none is
    // Some listener needs ticks; cleared after a tick that no listener needs a next one of.
    bool framesWanted = false;
    std::vector<FrameListener> frameListeners;
    ListenerId lastFrameListenerId = 0;

    std::map<WatchId, Watch> watches;
    WatchId lastWatchId = 0;

    std::mutex postMutex;
    std::deque<std::function<void()>> posted;
    int wakeFd = -1;

    bool quit = false;
    int exitCode = 0;

    State() {
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wakeFd < 0) throw Error("cannot create the event loop's wake-up descriptor");
    }
    ~State() { ::close(wakeFd); }

    std::int64_t now() const {
        if (manual) return manualNow;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - realStart).count();
    }
    std::int64_t realMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count();
    }

    // --- schedule

    std::uint64_t push(std::int64_t due, TimerId timer) {
        const std::uint64_t seq = ++nextSeq;
        schedule.push(Scheduled{due, seq, timer});
        return seq;
    }

    bool live(const Scheduled& s) const {
        if (s.timer == 0) return s.seq == frameSeq;
        const auto it = timers.find(s.timer);
        return it != timers.end() && it->second.seq == s.seq;
    }

    // The due time of the next live entry, dropping stale ones on the way.
    bool nextDue(std::int64_t& due) {
        while (!schedule.empty() && !live(schedule.top())) schedule.pop();
        if (schedule.empty()) return false;
        due = schedule.top().due;
        return true;
    }

    TimerId addTimer(std::int64_t delay, std::int64_t interval, int repeatCount, std::function<void()> fn) {
        const TimerId id = ++lastTimerId;
        TimerRecord record{interval, std::max(repeatCount, 0),
                           std::make_shared<std::function<void()>>(std::move(fn)), 0};
        record.seq = push(now() + delay, id);
        timers.emplace(id, std::move(record));
        return id;
    }

    void runTimer(const Scheduled& s) {
        auto it = timers.find(s.timer);
        const Callback tick = it->second.tick;
        if (it->second.remaining == 1) {
            timers.erase(it);
        } else {
            if (it->second.remaining > 1) --it->second.remaining;
            // On the real clock a late loop does not replay missed ticks in a burst.
            const std::int64_t next = std::max(s.due + it->second.interval, manual ? 0 : now());
            it->second.seq = push(next, s.timer);
        }
        runGuarded("timer", *tick);
    }

    // --- frame ticks

    std::int64_t frameDue(std::int64_t k) const {
        return frameOrigin + static_cast<std::int64_t>(std::floor(k * 1000.0 / frameRate + 1e-9));
    }

    void restartFrames() {
        frameSeq = 0;
        frameOrigin = now();
        frameIndex = 0;
        if (framesWanted && frameRate > 0) scheduleNextFrame();
    }

    // The last tick of the grid due at or before now.
    std::int64_t reachedFrame() const {
        auto k = static_cast<std::int64_t>(std::floor((now() - frameOrigin) * frameRate / 1000.0));
        while (k > 0 && frameDue(k) > now()) --k;
        while (frameDue(k + 1) <= now()) ++k;
        return k;
    }

    void scheduleNextFrame() {
        // Frames the loop was too late for are dropped, not run back to back.
        if (!manual) frameIndex = std::max(frameIndex, reachedFrame());
        ++frameIndex;
        frameSeq = push(frameDue(frameIndex), 0);
    }

    // A need for ticks appeared: the next one comes at the first point of the grid after
    // now, as if the ticks that nobody needed meanwhile had run.
    void wakeFrames() {
        if (frameListeners.empty()) return;
        framesWanted = true;
        if (frameSeq != 0 || frameRate <= 0) return;
        frameIndex = std::max(frameIndex, reachedFrame());
        scheduleNextFrame();
    }

    void stopFrames() {
        if (frameSeq != 0) --frameIndex;  // the tick dropped never ran
        framesWanted = false;
        frameSeq = 0;
    }

    bool registered(ListenerId id) const {
        return std::any_of(frameListeners.begin(), frameListeners.end(), [id](const auto& l) { return l.id == id; });
    }

    bool nextFrameNeeded() const {
        const auto present = frameListeners;
        for (const FrameListener& l : present) {
            if (!registered(l.id)) continue;
            if (!l.needsNextFrame) return true;
            bool needed = true;  // a broken answer keeps the ticks going
            runGuarded("frame listener", [&] { needed = (*l.needsNextFrame)(); });
            if (needed) return true;
        }
        return false;
    }

    void runFrame() {
        scheduleNextFrame();
        const auto present = frameListeners;
        for (const FrameListener& l : present) {
            if (registered(l.id)) runGuarded("frame listener", *l.onFrame);
        }
        if (!nextFrameNeeded()) stopFrames();
    }

    void runNext() {
        const Scheduled s = schedule.top();
        schedule.pop();
        if (manual) manualNow = std::max(manualNow, s.due);
        if (s.timer == 0) runFrame();
        else runTimer(s);
    }

    // Everything due up to limit, in (due, scheduling) order.
    void runDue(std::int64_t limit) {
        std::int64_t due;
        while (nextDue(due) && due <= limit) runNext();
    }

    // --- posted tasks

    bool hasPosted() {
        std::lock_guard lock(postMutex);
        return !posted.empty();
    }

    void runPosted() {
        if (!hasPosted()) return;
        // Clear the wake-up before taking the batch: a task posted after the swap wakes us again.
        std::uint64_t count;
        [[maybe_unused]] const auto n = ::read(wakeFd, &count, sizeof count);
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(postMutex);
            batch.swap(posted);
        }
        for (auto& task : batch) runGuarded("posted task", task);
    }

    // --- descriptors

    // Waits up to timeoutMs (0: just looks) for watched descriptors, and the wake-up when
    // asked, then runs the callbacks of those that are ready.
    void pollFds(std::int64_t timeoutMs, bool withWake) {
        std::vector<pollfd> fds;
        std::vector<WatchId> ids;
        if (withWake) fds.push_back(pollfd{wakeFd, POLLIN, 0});
        for (const auto& [id, watch] : watches) {
            if (watch.events == 0) continue;
            fds.push_back(pollfd{watch.fd, static_cast<short>(toPollEvents(watch.events)), 0});
            ids.push_back(id);
        }
        if (fds.empty()) return;
        const int timeout = static_cast<int>(std::clamp<std::int64_t>(timeoutMs, 0, 3'600'000));
        if (::poll(fds.data(), fds.size(), timeout) <= 0) return;

        if (withWake && fds[0].revents != 0) {
            std::uint64_t count;
            [[maybe_unused]] const auto n = ::read(wakeFd, &count, sizeof count);
        }
        const std::size_t first = withWake ? 1 : 0;
        for (std::size_t i = first; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            const WatchId id = ids[i - first];
            const auto it = watches.find(id);
            if (it == watches.end() || it->second.fd != fds[i].fd) continue;  // unwatched meanwhile
            const auto onReady = it->second.onReady;
            const int ready = fromPollEvents(fds[i].revents);
            // A closed descriptor stays invalid: report it once and stop watching it.
            if (fds[i].revents & POLLNVAL) watches.erase(it);
            runGuarded("descriptor watch", [&] { (*onReady)(ready); });
        }
    }

    // Runs on real time until stop() holds or realDeadline (steady ms) passes.
    bool spin(const std::function<bool()>& stop, std::int64_t realDeadline, bool withTimers) {
        for (;;) {
            runPosted();
            if (withTimers) runDue(now());
            if (stop()) return true;
            const std::int64_t left = realDeadline - realMs();
            if (left <= 0) return false;
            std::int64_t timeout = hasPosted() ? 0 : left;
            std::int64_t due;
            if (withTimers && nextDue(due)) timeout = std::min(timeout, std::max<std::int64_t>(due - now(), 0));
            pollFds(timeout, true);
        }
    }

    void clearAll() {
        timers.clear();
        schedule = {};
        frameListeners.clear();
        watches.clear();
        {
            std::lock_guard lock(postMutex);
            posted.clear();
        }
        quit = false;
        exitCode = 0;
        framesWanted = false;
        restartFrames();
    }
};

EventLoop& EventLoop::get() {
    // Never destroyed: objects torn down at exit may still cancel their timers.
    static EventLoop* const loop = new EventLoop;
    return *loop;
}

EventLoop::EventLoop() : state_(std::make_unique<State>()) {}
EventLoop::~EventLoop() = default;

void EventLoop::useManualClock() {
    state_->manual = true;
    state_->manualNow = 0;
    reset();
}

void EventLoop::useRealClock() {
    if (!state_->manual) return;
    state_->manual = false;
    reset();
}

bool EventLoop::manualClock() const { return state_->manual; }
std::int64_t EventLoop::now() const { return state_->now(); }

void EventLoop::advance(std::int64_t ms) {
    State& s = *state_;
    if (!s.manual) throw Error("EventLoop::advance needs the manual clock");
    const std::int64_t target = s.manualNow + std::max<std::int64_t>(ms, 0);
    for (;;) {
        s.runPosted();
        if (!s.watches.empty()) s.pollFds(0, false);
        std::int64_t due;
        if (s.nextDue(due) && due <= target) {
            s.runNext();
            continue;
        }
        if (!s.hasPosted()) break;
    }
    s.manualNow = std::max(s.manualNow, target);  // a nested advance may have gone further
}

TimerId EventLoop::startTimer(std::int64_t intervalMs, int repeatCount, std::function<void()> tick) {
    // A repeating timer needs time to pass between ticks, or advance() would never end.
    const std::int64_t interval = std::max<std::int64_t>(intervalMs, repeatCount == 1 ? 0 : 1);
    return state_->addTimer(interval, interval, repeatCount, std::move(tick));
}

TimerId EventLoop::setTimeout(std::int64_t delayMs, std::function<void()> fn) {
    const std::int64_t delay = std::max<std::int64_t>(delayMs, 0);
    return state_->addTimer(delay, delay, 1, std::move(fn));
}

void EventLoop::cancel(TimerId id) { state_->timers.erase(id); }
bool EventLoop::isActive(TimerId id) const { return state_->timers.count(id) != 0; }

void EventLoop::setFrameRate(double framesPerSecond) {
    state_->frameRate = std::isfinite(framesPerSecond) && framesPerSecond > 0 ? framesPerSecond : 0;
    state_->restartFrames();
}

double EventLoop::frameRate() const { return state_->frameRate; }

ListenerId EventLoop::addFrameListener(std::function<void()> onFrame) {
    return addFrameListener(std::move(onFrame), nullptr);
}

ListenerId EventLoop::addFrameListener(std::function<void()> onFrame, std::function<bool()> needsNextFrame) {
    State& s = *state_;
    const ListenerId id = ++s.lastFrameListenerId;
    auto needs = needsNextFrame ? std::make_shared<std::function<bool()>>(std::move(needsNextFrame)) : nullptr;
    s.frameListeners.push_back({id, std::make_shared<std::function<void()>>(std::move(onFrame)), std::move(needs)});
    s.wakeFrames();
    return id;
}

void EventLoop::removeFrameListener(ListenerId id) {
    State& s = *state_;
    std::erase_if(s.frameListeners, [id](const auto& l) { return l.id == id; });
    if (s.frameListeners.empty()) s.stopFrames();
}

void EventLoop::wakeFrames() { state_->wakeFrames(); }

std::optional<std::int64_t> EventLoop::nextFrameDue() const {
    const State& s = *state_;
    if (s.frameSeq == 0) return std::nullopt;
    return s.frameDue(s.frameIndex);
}

void EventLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(state_->postMutex);
        state_->posted.push_back(std::move(task));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(state_->wakeFd, &one, sizeof one);
}

WatchId EventLoop::watchFd(int fd, int events, std::function<void(int readyEvents)> onReady) {
    const WatchId id = ++state_->lastWatchId;
    state_->watches.emplace(
        id, State::Watch{fd, events, std::make_shared<std::function<void(int)>>(std::move(onReady))});
    return id;
}

void EventLoop::setWatchedEvents(WatchId id, int events) {
    const auto it = state_->watches.find(id);
    if (it != state_->watches.end()) it->second.events = events;
}

void EventLoop::unwatchFd(WatchId id) { state_->watches.erase(id); }

int EventLoop::run() {
    State& s = *state_;
    if (s.manual) throw Error("EventLoop::run needs the real clock; use advance on the manual clock");
    s.restartFrames();
    s.spin([&s] { return s.quit; }, kForever, true);
    return s.exitCode;
}

void EventLoop::runFor(std::int64_t ms) {
    State& s = *state_;
    if (s.manual) {
        advance(ms);
        return;
    }
    const std::int64_t end = s.now() + ms;
    s.spin([&s, end] { return s.quit || s.now() >= end; }, s.realMs() + ms, true);
}

bool EventLoop::runUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
    State& s = *state_;
    return s.spin(done, s.realMs() + std::max<std::int64_t>(timeoutMs, 0), !s.manual) || done();
}

void EventLoop::quit(int exitCode) {
    state_->quit = true;
    state_->exitCode = exitCode;
}

bool EventLoop::quitRequested() const { return state_->quit; }
int EventLoop::exitCode() const { return state_->exitCode; }

void EventLoop::reset() { state_->clearAll(); }

}  // namespace platform
