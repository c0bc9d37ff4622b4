#pragma once

#include "platform/display/DisplayObject.h"

namespace platform {

// A display object that can be the target of pointer, touch and key input.
class InputTarget : public DisplayObject {
public:
    // Whether the pointer can target this object itself (its children have mouseChildren).
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }

    // Whether a rectangle is drawn around the object while it has the keyboard focus.
    bool focusRect() const { return focusRect_; }
    void setFocusRect(bool shown) { focusRect_ = shown; }

    // Whether pressing the pointer on the object gives it the keyboard focus (text input
    // does). Pressing elsewhere takes the focus away again from such an object only, so
    // focus set by the program on other objects stays.
    bool focusOnPress() const { return focusOnPress_; }
    void setFocusOnPress(bool takes) { focusOnPress_ = takes; }

    InputTarget* asInputTarget() override { return this; }

    static const MemberTable& classMembers();

protected:
    const MemberTable& members() const override { return classMembers(); }

private:
    bool mouseEnabled_ = true;
    bool focusRect_ = false;
    bool focusOnPress_ = false;
};

}  // namespace platform
