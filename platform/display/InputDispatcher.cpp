/*
 * Turns pointer, touch, key and text input into events sent to objects of the display tree. A
 * pointer call stores the position, moves a dragged sprite, finds the topmost object under the
 * point, reports what was left and entered, and then sends its own event. Touches take a similar
 * path with separate state for each finger id, while keys and text go to the focused object or
 * else the stage. Listeners run between these steps and may lift a finger or change the tree, so
 * the order of state updates matters and fingers are looked up again after events.
 */
#include "platform/display/InputDispatcher.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/display/KeyEvent.h"
#include "platform/display/SharedRef.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextEvent.h"
#include "platform/display/TouchEvent.h"

namespace platform {
namespace {

using ObjectPtr = std::shared_ptr<InteractiveObject>;

// Remembers an object of the tree without keeping it alive.
class WeakTarget {
public:
    WeakTarget() = default;
    explicit WeakTarget(const ObjectPtr& object) : raw_(object.get()), weak_(object) {
        // weak_from_this is expired for an object that no shared_ptr owns. Such an object is
        // reached through the raw pointer and must outlive this record; for the others lock()
        // gives null once they are destroyed.
        unowned_ = object && object->weak_from_this().expired();
    }
    ObjectPtr lock() const {
        if (!raw_) return nullptr;
        if (unowned_) return retain(raw_);  // only the stage itself lives unowned
        auto owner = weak_.lock();
        return owner ? owner : nullptr;
    }
    InteractiveObject* get() const { return lock().get(); }

private:
    InteractiveObject* raw_ = nullptr;
    std::weak_ptr<InteractiveObject> weak_;
    bool unowned_ = false;
};

// The object and its ancestors, innermost first.
std::vector<InteractiveObject*> chainOf(InteractiveObject* object) {
    std::vector<InteractiveObject*> chain;
    for (InteractiveObject* o = object; o; o = o->parent()) chain.push_back(o);
    return chain;
}

bool inChain(const std::vector<InteractiveObject*>& chain, const InteractiveObject* o) {
    return std::find(chain.begin(), chain.end(), o) != chain.end();
}

// Target search inside a container, with p in the container's own coordinates.
InteractiveObject* targetIn(DisplayObjectContainer& container, Point p) {
    const auto& children = container.children();
    // The last child is on top, so the search runs backwards and the first hit wins. A child that
    // yields no target does not block what lies below it.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DisplayObject& child = **it;
        if (!child.visible()) continue;
        Matrix m = child.transformMatrix();
        // A transform such as scale 0 has no inverse, so the point cannot be mapped into the
        // child.
        if (!m.invertible()) continue;
        Point q = m.inverted().apply(p);
        if (!child.mayHit(q)) continue;
        if (auto* inner = child.asContainer()) {
            // With mouseChildren off the container answers for its content as one target, and its
            // descendants are not searched.
            if (!inner->mouseChildren()) {
                if (inner->mouseEnabled() && inner->hitTestShape(q)) return inner;
                continue;
            }
            if (auto* found = targetIn(*inner, q)) return found;
            continue;
        }
        if (auto* interactive = child.asInteractive()) {
            if (interactive->mouseEnabled() && interactive->hitTestShape(q)) return interactive;
            continue;
        }
        // Plain content (a Shape, a Bitmap) belongs to the container; a disabled container
        // lets the pointer through to what lies below.
        if (container.mouseEnabled() && child.hitTestShape(q)) return &container;
    }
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
    // At most one sprite is dragged at a time; null means none. The sprite is not owned, and
    // followDrag and endDrag dereference it, so the drag must end before the sprite is destroyed.
    // offset leads from the pointer to the sprite's position, in the parent's coordinates.
    struct Drag {
        Sprite* sprite = nullptr;
        bool lockCenter = false;
        std::optional<Rect> bounds;
        Point offset;
    };

    Stage& stage;
    Point pointer;
    bool buttonDown = false;
    // Changed by key events only, so pointer and touch events carry the modifiers of the latest
    // key event.
    unsigned modifiers = 0;
    WeakTarget hover;
    WeakTarget press;
    std::map<int, Finger> fingers;
    Drag drag;

    ObjectPtr targetAt(Point p) {
        InteractiveObject* found = targetIn(stage, p);
        return retain(found ? found : static_cast<InteractiveObject*>(&stage));
    }

    // Reads pointer, buttonDown and modifiers at the moment of sending, so callers must update
    // them first. Skipping a null target lets crossOver pass an end that does not exist.
    void sendPointer(const ObjectPtr& target, const char* type, bool bubbles, const ObjectPtr& related = nullptr) {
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
        // Moving from A to B, both inside P, sends out and roll-out to A, then roll-over and over
        // to B; P is in both chains and gets no roll event. Leaving goes from the inside out and
        // entering from the outside in, hence the reversed second loop.
        auto fromChain = chainOf(from.get());
        auto toChain = chainOf(to.get());
        send(from, out, true, to);
        for (InteractiveObject* o : fromChain) {
            if (o != &stage && !inChain(toChain, o)) send(retain(o), rollOut, false, to);
        }
        for (auto it = toChain.rbegin(); it != toChain.rend(); ++it) {
            if (*it != &stage && !inChain(fromChain, *it)) send(retain(*it), rollOver, false, from);
        }
        send(to, over, true, from);
    }

    void hoverPointer(const ObjectPtr& target) {
        // An object destroyed since the last event locks to null, and then just the entering
        // events are sent.
        ObjectPtr previous = hover.lock();
        if (previous == target) return;
        // Stored before any listener runs, so a nested pointer call compares with the new target
        // and does not report the same crossing again.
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
        // A copy, because a listener may lift the finger and erase the map entry while events are
        // still being sent.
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
        // Searched again because hoverFinger ran listeners, and the old iterator is invalid if one
        // of them ended this touch.
        found = fingers.find(id);
        return found == fingers.end() ? nullptr : &found->second;
    }

    // Where a click goes: the object under both press and release, or their nearest
    // common ancestor that takes the pointer.
    ObjectPtr clickTarget(const ObjectPtr& pressed, const ObjectPtr& released) {
        if (!pressed || !released) return nullptr;
        if (pressed == released) return pressed;
        auto pressChain = chainOf(pressed.get());
        // Walks outwards from the released object. After a press on a label and a release on an
        // icon of the same button, neither is shared, so the button is chosen if it takes the
        // mouse. The stage qualifies even when it is disabled.
        for (InteractiveObject* o : chainOf(released.get())) {
            if (inChain(pressChain, o) && (o->mouseEnabled() || o == &stage)) return retain(o);
        }
        return nullptr;
    }

    void focusOnPress(const ObjectPtr& target) {
        for (InteractiveObject* o = target.get(); o; o = o->parent()) {
            if (o->focusOnPress()) {
                stage.setFocus(o);
                return;
            }
        }
        // Nothing under the press takes focus, so focus is dropped, but only if its holder is of
        // the kind that takes focus on a press. Focus given to another kind of object stays.
        if (InteractiveObject* focused = stage.focus(); focused && focused->focusOnPress()) stage.setFocus(nullptr);
    }

    Point inDragParent(const Sprite& sprite) const {
        if (auto* parent = sprite.parent()) return parent->globalToLocal(pointer);
        return pointer;
    }

    void followDrag() {
        Sprite* sprite = drag.sprite;
        if (!sprite) return;
        Point p = inDragParent(*sprite);
        double x = p.x + drag.offset.x;
        double y = p.y + drag.offset.y;
        if (drag.bounds) {
            const Rect& b = *drag.bounds;
            // The edges are sorted first, since a rectangle of negative width has left beyond
            // right, and std::clamp is undefined when the lower limit exceeds the upper.
            x = std::clamp(x, std::min(b.left(), b.right()), std::max(b.left(), b.right()));
            y = std::clamp(y, std::min(b.top(), b.bottom()), std::max(b.top(), b.bottom()));
        }
        sprite->setX(x);
        sprite->setY(y);
    }

    void endDrag() {
        if (drag.sprite) drag.sprite->dragStage_ = nullptr;
        drag = Drag{};
    }
};

InputDispatcher::InputDispatcher(Stage& stage) : state_(std::make_unique<State>(stage)) {}

// Clears the link in a sprite still being dragged, so that it does not keep a pointer to the
// stage.
InputDispatcher::~InputDispatcher() { state_->endDrag(); }

void InputDispatcher::pointerMove(double x, double y) {
    State& s = *state_;
    s.pointer = {x, y};
    // The drag comes before the hit test, so the target is found with the sprite at its new place.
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
    // Set after the hover events, which therefore still report the earlier button state;
    // MOUSE_DOWN reports the button as down.
    s.buttonDown = true;
    s.press = WeakTarget(target);
    s.sendPointer(target, PointerEvent::MOUSE_DOWN, true);
    s.focusOnPress(target);
}

void InputDispatcher::pointerUp(double x, double y) {
    State& s = *state_;
    s.pointer = {x, y};
    s.followDrag();
    ObjectPtr target = s.targetAt(s.pointer);
    s.hoverPointer(target);
    s.buttonDown = false;
    // Takes the pressed object and clears the record before the MOUSE_UP listeners run. The shared
    // pointer is held until the click is sent, and another release without a press gives no click.
    ObjectPtr pressed = s.press.lock();
    s.press = WeakTarget();
    s.sendPointer(target, PointerEvent::MOUSE_UP, true);
    s.sendPointer(s.clickTarget(pressed, target), PointerEvent::CLICK, true);
}

void InputDispatcher::touchBegin(int id, double x, double y) {
    State& s = *state_;
    // A second begin for a finger already down counts as a move, which keeps its press target and
    // primary flag.
    if (s.fingers.count(id)) {
        touchMove(id, x, y);
        return;
    }
    State::Finger& finger = s.fingers[id];
    finger.position = {x, y};
    // The new entry is already counted, so a size of 1 means that no other finger is down. The
    // flag is not updated later: a second finger stays non-primary after the first lifts.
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
    // Copied because listeners of the events below may erase the entry that moved points to.
    State::Finger finger = *moved;
    s.sendTouch(target, TouchEvent::TOUCH_END, true, id, finger);
    s.sendTouch(s.clickTarget(finger.press.lock(), target), TouchEvent::TOUCH_TAP, true, id, finger);
    // The finger leaves the screen: what it was over is left.
    s.hoverFinger(id, nullptr);
    // Erased last because hoverFinger needs the entry to send the leaving events. If a listener
    // has already removed it, both calls do nothing.
    s.fingers.erase(id);
}

void InputDispatcher::keyDown(std::uint32_t keyCode, std::uint32_t charCode, unsigned modifiers) {
    State& s = *state_;
    s.modifiers = modifiers;
    // Without focus the stage receives the key. The shared pointer holds the target through the
    // dispatch, even if a listener takes it out of the tree.
    ObjectPtr target = retain(s.stage.focus() ? s.stage.focus() : static_cast<InteractiveObject*>(&s.stage));
    KeyEvent event(KeyEvent::KEY_DOWN, keyCode, charCode, modifiers);
    target->dispatchEvent(event);
}

void InputDispatcher::keyUp(std::uint32_t keyCode, std::uint32_t charCode, unsigned modifiers) {
    State& s = *state_;
    s.modifiers = modifiers;
    ObjectPtr target = retain(s.stage.focus() ? s.stage.focus() : static_cast<InteractiveObject*>(&s.stage));
    KeyEvent event(KeyEvent::KEY_UP, keyCode, charCode, modifiers);
    target->dispatchEvent(event);
}

void InputDispatcher::textInput(std::string_view utf8) {
    State& s = *state_;
    if (utf8.empty()) return;
    ObjectPtr target = retain(s.stage.focus() ? s.stage.focus() : static_cast<InteractiveObject*>(&s.stage));
    TextEvent event(TextEvent::TEXT_INPUT, std::string(utf8));
    target->dispatchEvent(event);
}

InteractiveObject* InputDispatcher::targetAt(double x, double y) const { return state_->targetAt({x, y}).get(); }

Point InputDispatcher::pointerPosition() const { return state_->pointer; }

bool InputDispatcher::buttonDown() const { return state_->buttonDown; }

InteractiveObject* InputDispatcher::hoverTarget() const { return state_->hover.get(); }

bool InputDispatcher::handCursor() const {
    // The innermost sprite in button mode decides, even when its answer is no; buttons further out
    // are not asked.
    for (InteractiveObject* o = state_->hover.get(); o; o = o->parent()) {
        if (auto* sprite = dynamic_cast<Sprite*>(o); sprite && sprite->buttonMode()) return sprite->useHandCursor();
    }
    return false;
}

void InputDispatcher::startDrag(Sprite& sprite, bool lockCenter, const Rect* bounds) {
    State& s = *state_;
    if (s.drag.sprite && s.drag.sprite != &sprite) s.endDrag();
    s.drag.sprite = &sprite;
    s.drag.lockCenter = lockCenter;
    s.drag.bounds = bounds ? std::optional<Rect>(*bounds) : std::nullopt;
    Point p = s.inDragParent(sprite);
    // Keeps the grip: a sprite at 50 with the pointer at 60 gives -10, so moving the pointer to 75
    // puts the sprite at 65. With lockCenter the sprite's position is the pointer itself.
    s.drag.offset = lockCenter ? Point{} : Point{sprite.x() - p.x, sprite.y() - p.y};
    sprite.dragStage_ = &s.stage;
    // Applied at once, so the lock and the bounds take effect without waiting for the pointer to
    // move.
    s.followDrag();
}

void InputDispatcher::stopDrag(const Sprite& sprite) {
    if (state_->drag.sprite == &sprite) state_->endDrag();
}

Sprite* InputDispatcher::dragTarget() const { return state_->drag.sprite; }

}  // namespace platform
