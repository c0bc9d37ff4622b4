#include "toolkit/bitmapui/ChildResizeWatch.h"

#include <algorithm>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Shape.h"

namespace halvern::bitmapui {

ChildResizeWatch::~ChildResizeWatch() {
    // The children may outlive the box; they must not call into it afterwards.
    for (const auto& [child, id] : listeners_) child->removeEventListener(id);
}

void ChildResizeWatch::watch(platform::DisplayObject& child) {
    if (listeners_.count(&child)) return;
    listeners_[&child] = child.addEventListener("resize", [this](platform::Event&) { onResize_(); });
}

void ChildResizeWatch::unwatch(platform::DisplayObject& child) {
    const auto it = listeners_.find(&child);
    if (it == listeners_.end()) return;
    child.removeEventListener(it->second);
    listeners_.erase(it);
}

LinePlacement LinePlacement::place(platform::DisplayObjectContainer& box, bool vertical, double gap) {
    LinePlacement size;
    double along = 0;
    const int count = box.numChildren();
    for (int i = 0; i < count; ++i) {
        auto& child = *box.getChildAt(i);
        const double length = vertical ? child.height() : child.width();
        const double across = vertical ? child.width() : child.height();
        if (vertical) child.setY(along);
        else child.setX(along);
        along += length + gap;
        (vertical ? size.height : size.width) += length;
        (vertical ? size.width : size.height) = std::max(vertical ? size.width : size.height, across);
    }
    if (count > 0) (vertical ? size.height : size.width) += gap * (count - 1);
    return size;
}

std::shared_ptr<platform::DisplayObject> boxPlaceholder(std::uint32_t fill) {
    auto shape = std::make_shared<platform::Shape>();
    shape->setName("_editorBG");
    auto& g = shape->graphics();
    g.lineStyle(1, 0x000000);
    g.beginFill(fill, 0.5);
    g.drawRect(0, 0, 60, 20);
    g.endFill();
    return shape;
}

}  // namespace halvern::bitmapui
