/*
 * Keeps a box informed about its children's size and removal, and lays the children out in a line.
 * watch puts two listeners on a child and files their ids under the child's address; unwatch, the
 * child's own removal and the destructor take both off again through forget. The listeners capture
 * this, so the watch must stay at one address while they are attached.
 */
#include "toolkit/bitmapui/ChildResizeWatch.h"

#include <algorithm>

#include "platform/core/Event.h"
#include "platform/display/DisplayEvent.h"
#include "platform/display/DisplayContainer.h"
#include "platform/display/Shape.h"

namespace halvern::bitmapui {

namespace {

void forget(const std::weak_ptr<platform::DisplayObject>& held, platform::ListenerId resize,
            platform::ListenerId removed) {
    // An expired child took its listeners with it, so there is nothing left to remove.
    const auto child = held.lock();
    if (!child) return;
    child->removeEventListener(resize);
    child->removeEventListener(removed);
}

}  // namespace

ChildResizeWatch::~ChildResizeWatch() {
    // The children may outlive the box; they must not call into it afterwards.
    for (const auto& [key, entry] : listeners_) forget(entry.child, entry.resize, entry.removed);
}

void ChildResizeWatch::watch(const std::shared_ptr<platform::DisplayObject>& child) {
    if (!child || listeners_.count(child.get())) return;
    Listeners entry;
    entry.child = child;
    // onResize_ is called without a test for empty, unlike onLeave_, so the constructor needs a
    // callable one.
    entry.resize = child->addEventListener("resize", [this](platform::Event&) { onResize_(); });
    const platform::DisplayObject* key = child.get();
    entry.removed = child->addEventListener(platform::DisplayEvent::REMOVED, [this, key](platform::Event& event) {
        // "removed" bubbles: only the child's own removal ends the watch, not a grandchild's.
        if (event.target() != key) return;
        // Unwatching comes first, so when onLeave_ runs, watching is already false for this child.
        unwatch(*key);
        if (onLeave_) onLeave_();
    });
    listeners_.emplace(key, std::move(entry));
}

void ChildResizeWatch::unwatch(const platform::DisplayObject& child) {
    const auto it = listeners_.find(&child);
    if (it == listeners_.end()) return;
    // A copy, because erase destroys the entry whose child and ids forget still needs.
    const Listeners entry = it->second;
    listeners_.erase(it);
    forget(entry.child, entry.resize, entry.removed);
}

LinePlacement LinePlacement::place(platform::DisplayContainer& box, bool vertical, double gap) {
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
    // The gap stands only between children: widths 40 and 60 with gap 5 put them at 0 and 45 and
    // give 105. An empty box skips this and stays 0 by 0, where count - 1 would subtract a gap.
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
