#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace platform {

// A display object that shows vector drawing and takes no input itself (a hit on it
// targets its nearest interactive ancestor).
class Shape : public DisplayObject {
public:
    Shape();

    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }

    void renderContent(cairo_t* cr, double alpha, bool smoothing) const override;
    std::optional<Rect> contentBounds(bool includeStrokes) const override;
    bool hitTestContent(Point local) const override;

    static const MemberTable& classMembers();

protected:
    const MemberTable& members() const override { return classMembers(); }

private:
    Graphics graphics_;
};

}  // namespace platform
