/*
 * Holds a pointer event's stage point and derives local coordinates on each request, so they
 * follow the object currently handling it.
 */
#include "platform/display/PointerEvent.h"

#include "platform/display/InputTarget.h"
#include "platform/display/KeyEvent.h"

namespace platform {

PointerEvent::PointerEvent(std::string type, bool bubbles, Point stagePoint, bool buttonDown,
                           std::shared_ptr<InputTarget> relatedObject)
    : Event(std::move(type), bubbles), stage_(stagePoint), buttonDown_(buttonDown), related_(std::move(relatedObject)) {}

Point PointerEvent::localPoint() const {
    NotificationSource* where = currentTarget() ? currentTarget() : target();
    // A null or non-display source fails the cast, leaving the stage point unconverted.
    if (const auto* object = dynamic_cast<const DisplayObject*>(where)) return object->globalToLocal(stage_);
    return stage_;
}

// Replaces all three flags: 5 (1 + 4) sets shift and alt and clears ctrl.
void PointerEvent::setModifiers(unsigned keyModifiers) {
    shift_ = (keyModifiers & KeyShift) != 0;
    ctrl_ = (keyModifiers & KeyCtrl) != 0;
    alt_ = (keyModifiers & KeyAlt) != 0;
}

}  // namespace platform
