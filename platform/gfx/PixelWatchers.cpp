#include "platform/gfx/PixelWatchers.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/gfx/PixelWatch.h"
#include "platform/gfx/PixelWatcher.h"

namespace platform {
namespace {

// Event thread only: the buffers someone watches, by id (announcements carry ids, since a
// buffer may be gone by the time they are delivered), and how many watches have ended.
struct Watched {
    std::unordered_map<std::uint64_t, PixelBuffer*> buffers;
    std::uint64_t detached = 0;
};

Watched& watched() {
    static auto* state = new Watched();  // outlives late watches at exit
    return *state;
}

// Shared with writers on any thread.
struct Announcements {
    std::mutex mutex;
    std::vector<std::uint64_t> ids;
    std::atomic<bool> any{false};
};

Announcements& announcements() {
    static auto* pending = new Announcements();
    return *pending;
}

}  // namespace

bool PixelWatchers::watches(const PixelBuffer& buffer, const PixelWatcher* watcher) {
    for (const PixelWatch* w = buffer.firstWatch_; w; w = w->next_)
        if (w->watcher_ == watcher) return true;
    return false;
}

PixelWatch::PixelWatch(PixelBuffer* buffer, PixelWatcher& watcher) : buffer_(buffer), watcher_(&watcher) {
    if (buffer_) PixelWatchers::attach(*this);
}

PixelWatch::PixelWatch(PixelWatch&& other) noexcept { takeOver(other); }

PixelWatch& PixelWatch::operator=(PixelWatch&& other) noexcept {
    if (this != &other) {
        reset();
        takeOver(other);
    }
    return *this;
}

void PixelWatch::reset() {
    if (buffer_) PixelWatchers::detach(*this);
    buffer_ = nullptr;
    watcher_ = nullptr;
}

void PixelWatch::takeOver(PixelWatch& other) {
    buffer_ = other.buffer_;
    watcher_ = other.watcher_;
    previous_ = other.previous_;
    next_ = other.next_;
    if (buffer_) {
        (previous_ ? previous_->next_ : buffer_->firstWatch_) = this;
        if (next_) next_->previous_ = this;
    }
    other.buffer_ = nullptr;
    other.watcher_ = nullptr;
    other.previous_ = other.next_ = nullptr;
}

void PixelWatchers::attach(PixelWatch& watch) {
    PixelBuffer& buffer = *watch.buffer_;
    if (!buffer.firstWatch_) {
        watched().buffers.emplace(buffer.id(), &buffer);
        // An announcement dropped while nobody watched must not hold the next one back.
        buffer.announced_.store(false);
        buffer.watched_.store(true);
    }
    watch.previous_ = nullptr;
    watch.next_ = buffer.firstWatch_;
    if (watch.next_) watch.next_->previous_ = &watch;
    buffer.firstWatch_ = &watch;
}

void PixelWatchers::detach(PixelWatch& watch) {
    PixelBuffer& buffer = *watch.buffer_;
    (watch.previous_ ? watch.previous_->next_ : buffer.firstWatch_) = watch.next_;
    if (watch.next_) watch.next_->previous_ = watch.previous_;
    watch.previous_ = watch.next_ = nullptr;
    ++watched().detached;
    if (buffer.firstWatch_) return;
    buffer.watched_.store(false);
    watched().buffers.erase(buffer.id());
}

void PixelWatchers::announce(std::uint64_t bufferId) {
    Announcements& pending = announcements();
    bool first = false;
    {
        std::lock_guard lock(pending.mutex);
        first = pending.ids.empty();
        pending.ids.push_back(bufferId);
        pending.any.store(true);
    }
    // Frames may have stopped for want of damage; the wake-up goes through the loop's
    // queue, the one way in from another thread.
    if (first) EventLoop::get().post([] { EventLoop::get().wakeFrames(); });
}

void PixelWatchers::deliver() {
    Announcements& pending = announcements();
    if (!pending.any.load()) return;
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard lock(pending.mutex);
        ids.swap(pending.ids);
        pending.any.store(false);
    }
    Watched& state = watched();
    std::vector<PixelWatcher*> told;
    for (const std::uint64_t id : ids) {
        auto found = state.buffers.find(id);
        if (found == state.buffers.end()) continue;  // nobody shows it any more
        PixelBuffer* buffer = found->second;
        // Cleared first: a write from here on is announced again.
        buffer->announced_.store(false);
        told.clear();
        for (const PixelWatch* w = buffer->firstWatch_; w; w = w->next_) told.push_back(w->watcher_);
        const std::uint64_t detachedBefore = state.detached;
        for (PixelWatcher* watcher : told) {
            // A watcher told may end other watches, even the buffer's last one.
            if (state.detached != detachedBefore) {
                found = state.buffers.find(id);
                if (found == state.buffers.end()) break;
                buffer = found->second;
                if (!watches(*buffer, watcher)) continue;
            }
            watcher->pixelsChanged(*buffer);
        }
    }
}

}  // namespace platform
