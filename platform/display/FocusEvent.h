#pragma once

#include <memory>
#include <string>

#include "platform/core/Event.h"

namespace platform {

class InputTarget;

// Keyboard focus moved: "focusOut" to the object losing it, then "focusIn" to the one
// gaining it; both bubble. relatedObject is the other party (null for none).
class FocusEvent : public Event {
public:
    static constexpr const char* FOCUS_IN = "focusIn";
    static constexpr const char* FOCUS_OUT = "focusOut";

    FocusEvent(std::string type, std::shared_ptr<InputTarget> relatedObject)
        : Event(std::move(type), true), related_(std::move(relatedObject)) {}

    InputTarget* relatedObject() const { return related_.get(); }

private:
    std::shared_ptr<InputTarget> related_;
};

}  // namespace platform
