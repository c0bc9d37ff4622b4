#pragma once

#include <string>

#include "platform/core/Value.h"

namespace platform {

class NotificationSource;

enum class EventPhase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

// A notification: a type string and at most one payload. Events of the display tree
// travel from the stage down to the target (capture), at the target, and back up (bubble,
// when the event bubbles). Derived classes (pointer, key, text events) add their fields.
class Event {
public:
    explicit Event(std::string type, bool bubbles = false, Value payload = {})
        : type_(std::move(type)), bubbles_(bubbles), payload_(std::move(payload)) {}
    virtual ~Event() = default;

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    const Value& payload() const { return payload_; }

    NotificationSource* target() const { return target_; }
    NotificationSource* currentTarget() const { return currentTarget_; }
    EventPhase phase() const { return phase_; }

    // No further object receives the event; the current object's other listeners still do.
    void stopPropagation() { propagationStopped_ = true; }
    // Not even the current object's remaining listeners receive it.
    void stopImmediatePropagation() {
        propagationStopped_ = true;
        immediateStopped_ = true;
    }
    bool propagationStopped() const { return propagationStopped_; }
    bool immediatePropagationStopped() const { return immediateStopped_; }

    void preventDefault() { defaultPrevented_ = true; }
    bool defaultPrevented() const { return defaultPrevented_; }

private:
    friend class NotificationSource;

    std::string type_;
    bool bubbles_;
    Value payload_;
    NotificationSource* target_ = nullptr;
    NotificationSource* currentTarget_ = nullptr;
    EventPhase phase_ = EventPhase::None;
    bool propagationStopped_ = false;
    bool immediateStopped_ = false;
    bool defaultPrevented_ = false;
};

}  // namespace platform
