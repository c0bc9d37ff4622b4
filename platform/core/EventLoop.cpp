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
    // never removed from the heap; one whose timer was cancelled or rescheduled is stale.
    struct Scheduled {
        std::int64_t due;
        std::uint64_t seq;
        TimerId timer;                // 0 for a frame tick
        std::uint64_t frameGeneration;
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
    std::int64_t frameIndex = 0;  // the last frame tick put on the schedule
    std::uint64_t frameGeneration = 0;
    std::vector<std::pair<ListenerId, Callback>> frameListeners;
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
        schedule.push(Scheduled{due, seq, timer, frameGeneration});
        return seq;
    }

    bool live(const Scheduled& s) const {
        if (s.timer == 0) return frameRate > 0 && s.frameGeneration == frameGeneration;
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
        ++frameGeneration;
        frameOrigin = now();
        frameIndex = 0;
        if (frameRate > 0) scheduleNextFrame();
    }

    void scheduleNextFrame() {
        if (!manual) {
            // Frames the loop was too late for are dropped, not run back to back.
            const auto reached = static_cast<std::int64_t>(std::floor((now() - frameOrigin) * frameRate / 1000.0));
            frameIndex = std::max(frameIndex, reached);
        }
        ++frameIndex;
        push(frameDue(frameIndex), 0);
    }

    void runFrame() {
        scheduleNextFrame();
        const auto present = frameListeners;
        for (const auto& [id, onFrame] : present) {
            const bool stillRegistered = std::any_of(frameListeners.begin(), frameListeners.end(),
                                                     [id = id](const auto& l) { return l.first == id; });
            if (stillRegistered) runGuarded("frame listener", *onFrame);
        }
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
    const ListenerId id = ++state_->lastFrameListenerId;
    state_->frameListeners.emplace_back(id, std::make_shared<std::function<void()>>(std::move(onFrame)));
    return id;
}

void EventLoop::removeFrameListener(ListenerId id) {
    std::erase_if(state_->frameListeners, [id](const auto& l) { return l.first == id; });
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
