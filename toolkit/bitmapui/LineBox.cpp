/*
 * Adding or removing a child only invalidates the box; draw() then places the children through
 * LinePlacement and takes over the size that returns.
 */
#include "toolkit/bitmapui/LineBox.h"

namespace halvern::bitmapui {

LineBox::LineBox(bool vertical, std::uint32_t placeholderFill) : vertical_(vertical), placeholderFill_(placeholderFill) {}

LineBox::~LineBox() = default;

void LineBox::schedule() {
    if (autoPlace()) invalidate();
}

std::shared_ptr<platform::DisplayObject> LineBox::addChild(std::shared_ptr<platform::DisplayObject> child) {
    auto added = HxComponent::addChild(std::move(child));
    // Watching the child lets its later resizes reach schedule() too.
    if (added) resizes_.watch(added);
    schedule();
    return added;
}

std::shared_ptr<platform::DisplayObject> LineBox::removeChild(const platform::DisplayObject& child) {
    auto removed = HxComponent::removeChild(child);
    schedule();
    return removed;
}

std::shared_ptr<platform::DisplayObject> LineBox::removeChildAt(int index) {
    auto removed = HxComponent::removeChildAt(index);
    schedule();
    return removed;
}

void LineBox::setPadding(double gap) {
    padding_ = gap;
    // Skips the autoPlace() check in schedule(), so a new gap asks for a redraw even where
    // automatic placing is off.
    invalidate();
}

void LineBox::setEditorMode() {
    if (editorBG_) return;
    editorBG_ = boxPlaceholder(placeholderFill_);
    addChild(editorBG_);
}

void LineBox::draw() {
    const auto size = LinePlacement::place(*this, vertical_, padding_);
    // The new size is stored before "resize" goes out, so listeners read the current values.
    width_ = size.width;
    height_ = size.height;
    dispatch("resize");
}

}  // namespace halvern::bitmapui
