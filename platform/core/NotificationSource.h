#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class Event;
enum class EventPhase;  // defined in Event.h

using ListenerId = std::uint64_t;  // identifies one registration; never reused in a process

// Delivers notifications to listeners registered by type. Listeners run in order of
// priority (higher first), then of registration. Each delivery works on the listeners
// present when the event reaches an object: one added meanwhile waits for the next event,
// one removed meanwhile is not called. A listener that throws is logged and the others
// still run.
class NotificationSource : public Object {
public:
    using Listener = std::function<void(Event&)>;

    // Virtual so that an object can hand its registrations to another one (a launcher that
    // routes them to the stage, a text that routes link listeners to its inner field).
    virtual ListenerId addEventListener(std::string type, Listener listener, bool useCapture = false,
                                        int priority = 0);
    // False when the id is not registered here (already removed, or another object's).
    virtual bool removeEventListener(ListenerId id);
    void removeEventListeners(std::string_view type);
    void removeAllEventListeners();
    virtual bool hasEventListener(std::string_view type) const;
    // This object or one on the event's way (ancestors) listens for the type.
    virtual bool willTrigger(std::string_view type) const;

    // Sends the event along its way: capture through the ancestors (outermost first), the
    // target, then bubbling back out when the event bubbles. Returns false when a listener
    // prevented the default.
    bool dispatchEvent(Event& event);
    // A plain notification at this object alone, with an optional payload.
    bool dispatch(std::string type, Value payload = {});

protected:
    // The objects an event passes through on its way to this one, nearest first. Plain
    // dispatchers have none; display objects give their parent chain up to the stage.
    virtual std::vector<NotificationSource*> eventAncestors() const { return {}; }

private:
    struct Registration {
        ListenerId id;
        std::string type;
        bool capture;
        int priority;
        std::shared_ptr<Listener> listener;
    };

    void deliver(Event& event, EventPhase phase);
    // A listener of the type is registered on this very object (routing aside).
    bool registered(std::string_view type) const;

    std::vector<Registration> registrations_;
};

}  // namespace platform
