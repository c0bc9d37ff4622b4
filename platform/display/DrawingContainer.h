#pragma once

#include "platform/display/DisplayContainer.h"
#include "platform/display/Graphics.h"

namespace platform {

// A container with vector drawing of its own (drawn under its children) that can be
// dragged with the pointer.
class DrawingContainer : public DisplayContainer {
public:
    DrawingContainer();
    ~DrawingContainer() override;

    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }

    // Marks the container as a button: window back ends show a hand cursor over it.
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool on) { buttonMode_ = on; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool use) { useHandCursor_ = use; }

    // Follows the pointer moves of the stage (this one's, else Stage::current()) until
    // stopDrag. lockCenter puts the container's origin under the pointer, otherwise it keeps
    // its offset from it. bounds, in the parent's space, limits the container's position.
    // One container drags at a time; a new drag ends the previous one.
    void startDrag(bool lockCenter = false, const Rect* bounds = nullptr);
    void stopDrag();
    bool dragging() const;

    void renderContent(cairo_t* cr, double alpha, bool smoothing) const override;
    std::optional<Rect> contentBounds(bool includeStrokes) const override;
    bool hitTestContent(Point local) const override;

    static const MemberTable& classMembers();

protected:
    const MemberTable& members() const override { return classMembers(); }

private:
    friend class InputDispatcher;  // keeps dragStage_ in step with the drag it runs

    Graphics graphics_;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
    Stage* dragStage_ = nullptr;
};

}  // namespace platform
