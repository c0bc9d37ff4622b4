/*
 * Keeps each object's registrations in one ordered list and runs the matching ones when an event
 * arrives. dispatchEvent walks the target and its ancestors while dispatch stays at a single
 * object; both go through deliver, which picks the listeners and calls them by way of callGuarded.
 * The event itself carries the state of the walk (target, current object, phase, stop flags),
 * written here and checked again between listeners. The list has no lock, so registering and
 * dispatching on one object belong on one thread.
 */
#include "platform/core/NotificationSource.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/core/Event.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// Counting starts at 1, which leaves 0 free to mean no registration, as Subscription uses it. The
// counter is atomic and shared by all objects.
ListenerId nextListenerId() {
    static std::atomic<ListenerId> counter{0};
    return ++counter;
}

void callGuarded(const NotificationSource::Listener& listener, Event& event) {
    try {
        listener(event);
    } catch (const std::exception& e) {
        trace("[NotificationSource] listener for \"" + event.type() + "\" failed: " + e.what());
    } catch (...) {
        trace("[NotificationSource] listener for \"" + event.type() + "\" failed");
    }
}

// Holds the objects an event passes through for the length of its dispatch, so that a
// listener that removes one from the tree cannot destroy it under the dispatch.
std::vector<std::shared_ptr<Object>> keepAlive(const std::vector<NotificationSource*>& path) {
    std::vector<std::shared_ptr<Object>> held;
    held.reserve(path.size());
    // An object not owned by a shared_ptr yields an empty lock and is left out; its owner must
    // keep it alive during the dispatch.
    for (NotificationSource* d : path)
        if (auto owner = d->weak_from_this().lock()) held.push_back(std::move(owner));
    return held;
}

}  // namespace

ListenerId NotificationSource::addEventListener(std::string type, Listener listener, bool useCapture,
                                             int priority) {
    const ListenerId id = nextListenerId();
    // Kept sorted: higher priority first, then registration order.
    const auto at = std::find_if(registrations_.begin(), registrations_.end(),
                                 [priority](const Registration& r) { return r.priority < priority; });
    // With priorities 5, 0, 0 listed, a new 3 goes before the first 0, and a new 0 finds nothing
    // lower and goes last. The shared_ptr lets deliver keep a listener alive after its
    // registration is erased.
    registrations_.insert(at, Registration{id, std::move(type), useCapture, priority,
                                           std::make_shared<Listener>(std::move(listener))});
    return id;
}

bool NotificationSource::removeEventListener(ListenerId id) {
    const auto it = std::find_if(registrations_.begin(), registrations_.end(),
                                 [id](const Registration& r) { return r.id == id; });
    if (it == registrations_.end()) return false;
    registrations_.erase(it);
    return true;
}

void NotificationSource::removeEventListeners(std::string_view type) {
    std::erase_if(registrations_, [type](const Registration& r) { return r.type == type; });
}

void NotificationSource::removeAllEventListeners() { registrations_.clear(); }

bool NotificationSource::hasEventListener(std::string_view type) const { return registered(type); }

// Not virtual, so dispatchEvent tests the list that deliver reads even where a subclass overrides
// hasEventListener.
bool NotificationSource::registered(std::string_view type) const {
    return std::any_of(registrations_.begin(), registrations_.end(),
                       [type](const Registration& r) { return r.type == type; });
}

bool NotificationSource::willTrigger(std::string_view type) const {
    if (hasEventListener(type)) return true;
    const auto path = eventAncestors();
    return std::any_of(path.begin(), path.end(),
                       [type](const NotificationSource* d) { return d->hasEventListener(type); });
}

bool NotificationSource::dispatchEvent(Event& event) {
    std::vector<NotificationSource*> path = eventAncestors();
    // The target becomes path[0], its nearest ancestor path[1] and the outermost one the last
    // entry.
    path.insert(path.begin(), this);
    event.target_ = this;
    // Cleared so that an event sent a second time is not held back by stops from its first trip.
    event.propagationStopped_ = false;
    event.immediateStopped_ = false;
    // Most notifications of a tree being built reach nobody: nothing to hold or walk then.
    if (std::none_of(path.begin(), path.end(), [&event](const NotificationSource* d) { return d->registered(event.type()); }))
        return !event.defaultPrevented();
    const auto held = keepAlive(path);

    // Runs from the outermost ancestor down to index 1: a path of three visits 2, then 1. With no
    // ancestors the body never runs.
    for (std::size_t i = path.size(); i-- > 1 && !event.propagationStopped();)
        path[i]->deliver(event, EventPhase::Capturing);
    if (!event.propagationStopped()) deliver(event, EventPhase::AtTarget);
    if (event.bubbles())
        for (std::size_t i = 1; i < path.size() && !event.propagationStopped(); ++i)
            path[i]->deliver(event, EventPhase::Bubbling);

    event.currentTarget_ = nullptr;
    event.phase_ = EventPhase::None;
    return !event.defaultPrevented();
}

bool NotificationSource::dispatch(std::string type, Value payload) {
    Event event(std::move(type), false, std::move(payload));
    // Keeps this object alive if a listener drops the last other reference to it.
    const auto held = weak_from_this().lock();
    event.target_ = this;
    deliver(event, EventPhase::AtTarget);
    event.currentTarget_ = nullptr;
    event.phase_ = EventPhase::None;
    return !event.defaultPrevented();
}

void NotificationSource::deliver(Event& event, EventPhase phase) {
    // Capture listeners match only in the capturing phase, so one registered on the target itself
    // is not run at the target.
    const bool capture = phase == EventPhase::Capturing;
    // The listeners present now; ids let us skip any removed while earlier ones run.
    std::vector<std::pair<ListenerId, std::shared_ptr<Listener>>> present;
    for (const Registration& r : registrations_)
        if (r.capture == capture && r.type == event.type()) present.emplace_back(r.id, r.listener);
    if (present.empty()) return;

    event.currentTarget_ = this;
    event.phase_ = phase;
    for (const auto& [id, listener] : present) {
        if (event.immediatePropagationStopped()) break;
        // The list is searched afresh before each call because an earlier listener may have
        // changed it, which would invalidate iterators held across calls.
        const bool stillRegistered =
            std::any_of(registrations_.begin(), registrations_.end(),
                        [id = id](const Registration& r) { return r.id == id; });
        if (stillRegistered) callGuarded(*listener, event);
    }
}

}  // namespace platform
