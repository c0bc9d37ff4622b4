#pragma once

#include "platform/display/PointerEvent.h"

namespace platform {

// A touch point notification: a pointer event that also names the finger.
class TouchEvent : public PointerEvent {
public:
    static constexpr const char* TOUCH_BEGIN = "touchBegin";
    static constexpr const char* TOUCH_END = "touchEnd";
    static constexpr const char* TOUCH_MOVE = "touchMove";
    static constexpr const char* TOUCH_OVER = "touchOver";  // bubbles
    static constexpr const char* TOUCH_OUT = "touchOut";    // bubbles
    static constexpr const char* TOUCH_ROLL_OVER = "touchRollOver";  // no bubbling
    static constexpr const char* TOUCH_ROLL_OUT = "touchRollOut";    // no bubbling
    static constexpr const char* TOUCH_TAP = "touchTap";

    TouchEvent(std::string type, bool bubbles, int touchPointID, Point stagePoint,
               bool primary = false, std::shared_ptr<InputTarget> relatedObject = nullptr)
        : PointerEvent(std::move(type), bubbles, stagePoint, true, std::move(relatedObject)),
          touchPointID_(touchPointID),
          primary_(primary) {}

    int touchPointID() const { return touchPointID_; }
    // The first finger down while no other was.
    bool isPrimaryTouchPoint() const { return primary_; }

private:
    int touchPointID_;
    bool primary_;
};

}  // namespace platform
