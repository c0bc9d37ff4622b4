#pragma once

#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/gfx/Point.h"

namespace platform {

class InputTarget;

// A mouse-style pointer notification. Positions are in stage coordinates; localX/localY
// are computed for the object currently handling the event (or the target outside a
// dispatch).
class PointerEvent : public Event {
public:
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* CLICK = "click";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_OVER = "mouseOver";  // bubbles
    static constexpr const char* MOUSE_OUT = "mouseOut";    // bubbles
    static constexpr const char* ROLL_OVER = "rollOver";    // each object entered; no bubbling
    static constexpr const char* ROLL_OUT = "rollOut";      // each object left; no bubbling

    PointerEvent(std::string type, bool bubbles, Point stagePoint, bool buttonDown = false,
                 std::shared_ptr<InputTarget> relatedObject = nullptr);

    double stageX() const { return stage_.x; }
    double stageY() const { return stage_.y; }
    Point stagePoint() const { return stage_; }
    double localX() const { return localPoint().x; }
    double localY() const { return localPoint().y; }
    Point localPoint() const;

    bool buttonDown() const { return buttonDown_; }
    // For over/out: the object the pointer came from or goes to; may be null.
    InputTarget* relatedObject() const { return related_.get(); }

    bool shiftKey() const { return shift_; }
    bool ctrlKey() const { return ctrl_; }
    bool altKey() const { return alt_; }
    void setModifiers(unsigned keyModifiers);  // KeyModifier bits

private:
    Point stage_;
    bool buttonDown_;
    std::shared_ptr<InputTarget> related_;
    bool shift_ = false, ctrl_ = false, alt_ = false;
};

}  // namespace platform
