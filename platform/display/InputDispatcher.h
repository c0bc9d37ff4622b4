#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

namespace platform {

class InputTarget;
class DrawingContainer;
class Stage;

// Turns raw input in stage coordinates (from window back ends and tests) into the display
// tree's notifications. The target of a point is the topmost visible InputTarget
// under it by drawn shape, honouring mouseEnabled and mouseChildren: a Shape or Bitmap hit
// targets its nearest interactive ancestor, a container with mouseChildren off is the
// target for hits on its children; with nothing hit the stage is the target.
//
// Pointer: "mouseMove", "mouseOver"/"mouseOut" (bubbling) and "rollOver"/"rollOut" (to each
// object entered or left, the stage excepted) on moves; "mouseDown", "mouseUp", and "click"
// to the object (or the nearest common ancestor) under both press and release. Touch: the
// touch* equivalents per finger, "touchTap" for the click; a finger lifted leaves what it
// was over. Keys and text go to the stage's focus, else to the stage. Pressing gives the
// focus to the nearest object under the pointer with focusOnPress.
class InputDispatcher {
public:
    explicit InputDispatcher(Stage& stage);
    ~InputDispatcher();
    InputDispatcher(const InputDispatcher&) = delete;
    InputDispatcher& operator=(const InputDispatcher&) = delete;

    void pointerMove(double x, double y);
    void pointerDown(double x, double y);
    void pointerUp(double x, double y);

    void touchBegin(int id, double x, double y);
    void touchMove(int id, double x, double y);
    void touchEnd(int id, double x, double y);

    // modifiers: KeyModifier bits; they also mark the pointer events that follow.
    void keyDown(std::uint32_t keyCode, std::uint32_t charCode = 0, unsigned modifiers = 0);
    void keyUp(std::uint32_t keyCode, std::uint32_t charCode = 0, unsigned modifiers = 0);
    void textInput(std::string_view utf8);

    // The object that input at the stage point would go to (the stage when nothing else).
    InputTarget* targetAt(double x, double y) const;
    Point pointerPosition() const;
    bool buttonDown() const;
    InputTarget* hoverTarget() const;  // null before the first pointer event
    // The pointer is over a container in button mode that wants the hand cursor.
    bool handCursor() const;

    // Dragging, for DrawingContainer::startDrag/stopDrag.
    void startDrag(DrawingContainer& object, bool lockCenter, const Rect* bounds);
    void stopDrag(const DrawingContainer& object);  // no effect when another container drags
    DrawingContainer* dragTarget() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
