#include "toolkit/bitmapui/HxHBox.h"

#include "toolkit/bitmapui/ComponentSchema.h"

namespace halvern::bitmapui {

HxHBox::HxHBox() = default;
HxHBox::~HxHBox() = default;

const ComponentSchema& HxHBox::classSchema() {
    static const auto schema =
        ComponentSchemaOf<HxHBox>("HxHBox", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxHBox>(); })
            .property("padding", &HxHBox::padding, [](HxHBox& b, const platform::Value& v) { b.setPadding(v.toNumber()); })
            .field("autoFly", &HxHBox::autoFly)
            .editorMethod("setEditorMode", &HxHBox::setEditorMode)
            .step([](HxHBox& b, const LayoutContext& c) {
                if (c.forEditor()) b.setEditorMode();
            })
            .spacing(ComponentSchema::Spacing::BlankBefore);
    return schema;
}

std::shared_ptr<platform::DisplayObject> HxHBox::addChild(std::shared_ptr<platform::DisplayObject> child) {
    auto added = HxComponent::addChild(std::move(child));
    if (added) resizes_.watch(*added);
    schedule();
    return added;
}

std::shared_ptr<platform::DisplayObject> HxHBox::removeChild(const platform::DisplayObject& child) {
    auto removed = HxComponent::removeChild(child);
    if (removed) resizes_.unwatch(*removed);
    schedule();
    return removed;
}

std::shared_ptr<platform::DisplayObject> HxHBox::removeChildAt(int index) {
    auto removed = HxComponent::removeChildAt(index);
    if (removed) resizes_.unwatch(*removed);
    schedule();
    return removed;
}

std::shared_ptr<platform::DisplayObject> HxHBox::addChildAt(std::shared_ptr<platform::DisplayObject> child, int index) {
    auto added = HxComponent::addChildAt(std::move(child), index);
    if (added) resizes_.watch(*added);
    invalidate();
    return added;
}

void HxHBox::setPadding(double gap) {
    padding_ = gap;
    invalidate();
}

void HxHBox::setEditorMode() {
    if (editorBG_) return;
    editorBG_ = boxPlaceholder(0xFF9900);
    addChild(editorBG_);
}

void HxHBox::draw() {
    const auto size = LinePlacement::place(*this, false, padding_);
    width_ = size.width;
    height_ = size.height;
    dispatch("resize");
}

}  // namespace halvern::bitmapui
