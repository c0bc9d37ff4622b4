/*
 * Turns pointer, touch, key and text input into events on the display tree of one stage. Pointer
 * and touch calls store the new position, search the tree for the object under it, report what was
 * left and entered, and then send the event itself. Key and text calls go to the focused object
 * or, without one, to the stage. Listeners run in the middle of these calls and may change the
 * tree, the finger list or the drag, so state is mostly written before an event goes out and
 * looked up again afterwards. A drag moves its object before the search, so the search sees it in
 * its new place.
 */
#include "platform/display/InputDispatcher.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/display/KeyEvent.h"
#include "platform/display/SharedRef.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEvent.h"
#include "platform/display/TouchEvent.h"

namespace platform {
namespace {

using ObjectPtr = std::shared_ptr<InputTarget>;

// Remembers an object of the tree without keeping it alive.
class WeakTarget {
public:
    WeakTarget() = default;
    explicit WeakTarget(const ObjectPtr& object) : raw_(object.get()), weak_(object) {
        // Recorded while the object is certainly there: without a shared owner the weak pointer
        // can never lock, and lock() has to tell that case from an owner that has since gone.
        unowned_ = object && object->weak_from_this().expired();
    }
    ObjectPtr lock() const {
        if (!raw_) return nullptr;
        if (unowned_) return retain(raw_);  // only the stage itself lives unowned
        auto owner = weak_.lock();
        return owner ? owner : nullptr;
    }
    // The reference taken by lock() ends with this call, so the result is valid only as long as
    // something else keeps the object. Null when nothing was remembered or the object is gone.
    InputTarget* get() const { return lock().get(); }

private:
    InputTarget* raw_ = nullptr;
    std::weak_ptr<InputTarget> weak_;
    bool unowned_ = false;
};

// The object and its ancestors, innermost first.
std::vector<InputTarget*> chainOf(InputTarget* object) {
    std::vector<InputTarget*> chain;
    for (InputTarget* o = object; o; o = o->parent()) chain.push_back(o);
    return chain;
}

bool inChain(const std::vector<InputTarget*>& chain, const InputTarget* o) {
    return std::find(chain.begin(), chain.end(), o) != chain.end();
}

// Target search inside a container, with p in the container's own coordinates.
InputTarget* targetIn(DisplayContainer& container, Point p) {
    const auto& children = container.children();
    // Runs backwards, so when children overlap the last one in the list wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DisplayObject& child = **it;
        if (!child.visible()) continue;
        Matrix m = child.transformMatrix();
        // A child scaled to zero has no inverse, so no point can be mapped into it.
        if (!m.invertible()) continue;
        // From the container's space into the child's: for a child at x = 100 with scale 2, p.x =
        // 140 gives q.x = (140 - 100) / 2 = 20.
        Point q = m.inverted().apply(p);
        if (!child.mayHit(q)) continue;
        if (auto* inner = child.asContainer()) {
            // Such a container answers for its whole content as one target; nothing inside it is
            // searched. If it is mouse-disabled too, the search goes on with the siblings below.
            if (!inner->mouseChildren()) {
                if (inner->mouseEnabled() && inner->hitTestShape(q)) return inner;
                continue;
            }
            // The recursion may return the inner container itself, when its plain content was hit.
            // Null means nothing in it takes the pointer, and the next sibling gets its turn.
            if (auto* found = targetIn(*inner, q)) return found;
            continue;
        }
        if (auto* interactive = child.asInputTarget()) {
            if (interactive->mouseEnabled() && interactive->hitTestShape(q)) return interactive;
            continue;
        }
        // Plain content (a Shape, a Bitmap) belongs to the container; a disabled container
        // lets the pointer through to what lies below.
        if (container.mouseEnabled() && child.hitTestShape(q)) return &container;
    }
    // The container's own content is asked last, after its children have all declined.
    if (container.mouseEnabled() && container.hitTestContent(p)) return &container;
    return nullptr;
}

}  // namespace

struct InputDispatcher::State {
    explicit State(Stage& s) : stage(s) {}

    struct Finger {
        Point position;
        bool primary = false;
        WeakTarget hover;
        WeakTarget press;
    };
    struct Drag {
        // Not owned. While set, the target's dragStage_ points at the stage; startDrag and endDrag
        // change the two together.
        DrawingContainer* target = nullptr;
        bool lockCenter = false;
        std::optional<Rect> bounds;
        // Added to the pointer position in the parent's space to give the object's position.
        Point offset;
    };

    Stage& stage;
    Point pointer;
    bool buttonDown = false;
    // Last reported by a key event; stamped on the pointer and touch events that follow.
    unsigned modifiers = 0;
    WeakTarget hover;
    WeakTarget press;
    std::map<int, Finger> fingers;
    Drag drag;

    ObjectPtr targetAt(Point p) {
        InputTarget* found = targetIn(stage, p);
        // Never null: where nothing is hit, the stage is the target.
        return retain(found ? found : static_cast<InputTarget*>(&stage));
    }

    void sendPointer(const ObjectPtr& target, const char* type, bool bubbles, const ObjectPtr& related = nullptr) {
        // Lets callers pass an absent object, such as the missing end of a crossing or a click
        // without a target.
        if (!target) return;
        PointerEvent event(type, bubbles, pointer, buttonDown, related);
        event.setModifiers(modifiers);
        target->dispatchEvent(event);
    }

    void sendTouch(const ObjectPtr& target, const char* type, bool bubbles, int id, const Finger& finger,
                   const ObjectPtr& related = nullptr) {
        if (!target) return;
        TouchEvent event(type, bubbles, id, finger.position, finger.primary, related);
        event.setModifiers(modifiers);
        target->dispatchEvent(event);
    }

    // Out / roll-out for what the pointer left, roll-over / over for what it entered. The
    // roll notifications skip the stage and the objects that hold both ends.
    template <class Send>
    void crossOver(const ObjectPtr& from, const ObjectPtr& to, const char* out, const char* rollOut,
                   const char* rollOver, const char* over, Send send) {
        // For a move from A to B, both inside P, the order is: out to A, roll-out to A, roll-over
        // to B, over to B. P is in both chains and gets no roll event. Roll-outs run from the
        // innermost object outwards, roll-overs from the outermost inwards. A null end has an
        // empty chain, so the other side's chain is notified up to, but not including, the stage.
        auto fromChain = chainOf(from.get());
        auto toChain = chainOf(to.get());
        send(from, out, true, to);
        for (InputTarget* o : fromChain) {
            if (o != &stage && !inChain(toChain, o)) send(retain(o), rollOut, false, to);
        }
        for (auto it = toChain.rbegin(); it != toChain.rend(); ++it) {
            if (*it != &stage && !inChain(fromChain, *it)) send(retain(*it), rollOver, false, from);
        }
        send(to, over, true, from);
    }

    void hoverPointer(const ObjectPtr& target) {
        ObjectPtr previous = hover.lock();
        if (previous == target) return;
        // Stored before the events go out, so a listener that asks for the hover target, or causes
        // another move, already meets the new one.
        hover = WeakTarget(target);
        crossOver(previous, target, PointerEvent::MOUSE_OUT, PointerEvent::ROLL_OUT, PointerEvent::ROLL_OVER,
                  PointerEvent::MOUSE_OVER, [this](const ObjectPtr& t, const char* type, bool bubbles, const ObjectPtr& r) {
                      sendPointer(t, type, bubbles, r);
                  });
    }

    void hoverFinger(int id, const ObjectPtr& target) {
        auto found = fingers.find(id);
        if (found == fingers.end()) return;
        ObjectPtr previous = found->second.hover.lock();
        if (previous == target) return;
        found->second.hover = WeakTarget(target);
        // A copy, because a listener may lift the finger and erase its map entry while the
        // crossing is still being sent.
        Finger finger = found->second;
        crossOver(previous, target, TouchEvent::TOUCH_OUT, TouchEvent::TOUCH_ROLL_OUT, TouchEvent::TOUCH_ROLL_OVER,
                  TouchEvent::TOUCH_OVER,
                  [this, id, &finger](const ObjectPtr& t, const char* type, bool bubbles, const ObjectPtr& r) {
                      sendTouch(t, type, bubbles, id, finger, r);
                  });
    }

    // Moves a finger and sends what it crossed; the finger afterwards, or null when it is
    // unknown or a listener lifted it meanwhile. `target` gets what lies under it.
    Finger* moveFinger(int id, Point position, ObjectPtr& target) {
        auto found = fingers.find(id);
        if (found == fingers.end()) return nullptr;
        found->second.position = position;
        target = targetAt(position);
        hoverFinger(id, target);
        // Looked up again, since the crossing listeners may have erased the entry.
        found = fingers.find(id);
        return found == fingers.end() ? nullptr : &found->second;
    }

    // Where a click goes: the object under both press and release, or their nearest
    // common ancestor that takes the pointer.
    ObjectPtr clickTarget(const ObjectPtr& pressed, const ObjectPtr& released) {
        if (!pressed || !released) return nullptr;
        if (pressed == released) return pressed;
        auto pressChain = chainOf(pressed.get());
        // Pressed on A and released on B, both in P: the click goes to P if it is mouse-enabled,
        // otherwise to the next common ancestor that is. The stage qualifies even when disabled.
        // With no common ancestor, as when the pressed object was taken out of the tree, there is
        // no click.
        for (InputTarget* o : chainOf(released.get())) {
            if (inChain(pressChain, o) && (o->mouseEnabled() || o == &stage)) return retain(o);
        }
        return nullptr;
    }

    void focusOnPress(const ObjectPtr& target) {
        for (InputTarget* o = target.get(); o; o = o->parent()) {
            if (o->focusOnPress()) {
                stage.setFocus(o);
                return;
            }
        }
        // A press on something that takes no focus removes it only from an object that gains focus
        // by presses; focus held by any other object stays.
        if (InputTarget* focused = stage.focus(); focused && focused->focusOnPress()) stage.setFocus(nullptr);
    }

    Point inDragParent(const DrawingContainer& object) const {
        if (auto* parent = object.parent()) return parent->globalToLocal(pointer);
        return pointer;
    }

    void followDrag() {
        DrawingContainer* object = drag.target;
        if (!object) return;
        Point p = inDragParent(*object);
        double x = p.x + drag.offset.x;
        double y = p.y + drag.offset.y;
        if (drag.bounds) {
            const Rect& b = *drag.bounds;
            // std::clamp needs its lower limit first, and a rectangle of negative width has left
            // above right. With left 50 and right 10 the range is still 10 to 50, so x = 70
            // becomes 50.
            x = std::clamp(x, std::min(b.left(), b.right()), std::max(b.left(), b.right()));
            y = std::clamp(y, std::min(b.top(), b.bottom()), std::max(b.top(), b.bottom()));
        }
        object->setX(x);
        object->setY(y);
    }

    void endDrag() {
        if (drag.target) drag.target->dragStage_ = nullptr;
        drag = Drag{};
    }
};

InputDispatcher::InputDispatcher(Stage& stage) : state_(std::make_unique<State>(stage)) {}

InputDispatcher::~InputDispatcher() { state_->endDrag(); }

void InputDispatcher::pointerMove(double x, double y) {
    State& s = *state_;
    s.pointer = {x, y};
    s.followDrag();
    ObjectPtr target = s.targetAt(s.pointer);
    s.hoverPointer(target);
    s.sendPointer(target, PointerEvent::MOUSE_MOVE, true);
}

void InputDispatcher::pointerDown(double x, double y) {
    State& s = *state_;
    s.pointer = {x, y};
    s.followDrag();
    ObjectPtr target = s.targetAt(s.pointer);
    s.hoverPointer(target);
    // Set after the crossing events, which therefore still report the button as up; the press
    // event reports it as down.
    s.buttonDown = true;
    s.press = WeakTarget(target);
    s.sendPointer(target, PointerEvent::MOUSE_DOWN, true);
    // Comes after the press listeners, so focus is settled on the tree as they left it.
    s.focusOnPress(target);
}

void InputDispatcher::pointerUp(double x, double y) {
    State& s = *state_;
    s.pointer = {x, y};
    s.followDrag();
    ObjectPtr target = s.targetAt(s.pointer);
    s.hoverPointer(target);
    s.buttonDown = false;
    // Held strongly, so the pressed object survives the release listeners until the click is sent.
    // The stored press is cleared first, so one press gives at most one click.
    ObjectPtr pressed = s.press.lock();
    s.press = WeakTarget();
    s.sendPointer(target, PointerEvent::MOUSE_UP, true);
    s.sendPointer(s.clickTarget(pressed, target), PointerEvent::CLICK, true);
}

void InputDispatcher::touchBegin(int id, double x, double y) {
    State& s = *state_;
    // An id that is already down counts as a move and keeps its press target and primary flag.
    if (s.fingers.count(id)) {
        touchMove(id, x, y);
        return;
    }
    State::Finger& finger = s.fingers[id];
    finger.position = {x, y};
    // The new entry is already counted, so only a finger that lands while no other is down is
    // primary. If 1 and 2 are down, 1 lifts and 3 lands, the size is 2 and 3 is not primary.
    finger.primary = s.fingers.size() == 1;
    ObjectPtr target = s.targetAt(finger.position);
    s.hoverFinger(id, target);
    auto found = s.fingers.find(id);
    if (found == s.fingers.end()) return;
    found->second.press = WeakTarget(target);
    s.sendTouch(target, TouchEvent::TOUCH_BEGIN, true, id, found->second);
}

void InputDispatcher::touchMove(int id, double x, double y) {
    State& s = *state_;
    ObjectPtr target;
    State::Finger* finger = s.moveFinger(id, {x, y}, target);
    if (!finger) return;
    s.sendTouch(target, TouchEvent::TOUCH_MOVE, true, id, *finger);
}

void InputDispatcher::touchEnd(int id, double x, double y) {
    State& s = *state_;
    ObjectPtr target;
    State::Finger* moved = s.moveFinger(id, {x, y}, target);
    if (!moved) return;
    // Copied, because the listeners below may erase the entry that moved points to.
    State::Finger finger = *moved;
    s.sendTouch(target, TouchEvent::TOUCH_END, true, id, finger);
    s.sendTouch(s.clickTarget(finger.press.lock(), target), TouchEvent::TOUCH_TAP, true, id, finger);
    // The finger leaves the screen: what it was over is left.
    s.hoverFinger(id, nullptr);
    // Erased by id, which does nothing if a listener has already removed the finger.
    s.fingers.erase(id);
}

void InputDispatcher::keyDown(std::uint32_t keyCode, std::uint32_t charCode, unsigned modifiers) {
    State& s = *state_;
    s.modifiers = modifiers;
    // Held for the whole dispatch, so a listener may move the focus or remove the object
    // meanwhile.
    ObjectPtr target = retain(s.stage.focus() ? s.stage.focus() : static_cast<InputTarget*>(&s.stage));
    KeyEvent event(KeyEvent::KEY_DOWN, keyCode, charCode, modifiers);
    target->dispatchEvent(event);
}

void InputDispatcher::keyUp(std::uint32_t keyCode, std::uint32_t charCode, unsigned modifiers) {
    State& s = *state_;
    s.modifiers = modifiers;
    ObjectPtr target = retain(s.stage.focus() ? s.stage.focus() : static_cast<InputTarget*>(&s.stage));
    KeyEvent event(KeyEvent::KEY_UP, keyCode, charCode, modifiers);
    target->dispatchEvent(event);
}

void InputDispatcher::textInput(std::string_view utf8) {
    State& s = *state_;
    if (utf8.empty()) return;
    ObjectPtr target = retain(s.stage.focus() ? s.stage.focus() : static_cast<InputTarget*>(&s.stage));
    TextEvent event(TextEvent::TEXT_INPUT, std::string(utf8));
    target->dispatchEvent(event);
}

InputTarget* InputDispatcher::targetAt(double x, double y) const { return state_->targetAt({x, y}).get(); }

Point InputDispatcher::pointerPosition() const { return state_->pointer; }

bool InputDispatcher::buttonDown() const { return state_->buttonDown; }

InputTarget* InputDispatcher::hoverTarget() const { return state_->hover.get(); }

bool InputDispatcher::handCursor() const {
    for (InputTarget* o = state_->hover.get(); o; o = o->parent()) {
        // The nearest ancestor in button mode decides alone: if it declines the hand cursor, those
        // further out are not asked.
        if (auto* object = dynamic_cast<DrawingContainer*>(o); object && object->buttonMode()) return object->useHandCursor();
    }
    return false;
}

void InputDispatcher::startDrag(DrawingContainer& object, bool lockCenter, const Rect* bounds) {
    State& s = *state_;
    if (s.drag.target && s.drag.target != &object) s.endDrag();
    s.drag.target = &object;
    s.drag.lockCenter = lockCenter;
    s.drag.bounds = bounds ? std::optional<Rect>(*bounds) : std::nullopt;
    Point p = s.inDragParent(object);
    // Keeps the grip point: an object at x = 30 grabbed at 50 gets offset -20, so a pointer at 60
    // puts it at 40. With lockCenter the offset is zero and the object's origin sits on the
    // pointer.
    s.drag.offset = lockCenter ? Point{} : Point{object.x() - p.x, object.y() - p.y};
    object.dragStage_ = &s.stage;
    // Applies the bounds and a locked centre at once instead of at the next pointer event.
    s.followDrag();
}

void InputDispatcher::stopDrag(const DrawingContainer& object) {
    // Only the object being dragged can end the drag; a call for another one changes nothing.
    if (state_->drag.target == &object) state_->endDrag();
}

DrawingContainer* InputDispatcher::dragTarget() const { return state_->drag.target; }

}  // namespace platform
