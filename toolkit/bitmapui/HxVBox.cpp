#include "toolkit/bitmapui/HxVBox.h"

#include "toolkit/bitmapui/ComponentSchema.h"

namespace halvern::bitmapui {

HxVBox::HxVBox() = default;
HxVBox::~HxVBox() = default;

const ComponentSchema& HxVBox::classSchema() {
    static const auto schema =
        ComponentSchemaOf<HxVBox>("HxVBox", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxVBox>(); })
            .property("padding", &HxVBox::padding, [](HxVBox& b, const platform::Value& v) { b.setPadding(v.toNumber()); })
            .editorMethod("setEditorMode", &HxVBox::setEditorMode)
            .step([](HxVBox& b, const LayoutContext& c) {
                if (c.forEditor()) b.setEditorMode();
            })
            .spacing(ComponentSchema::Spacing::BlankBefore);
    return schema;
}

std::shared_ptr<platform::DisplayObject> HxVBox::addChild(std::shared_ptr<platform::DisplayObject> child) {
    auto added = HxComponent::addChild(std::move(child));
    if (added) resizes_.watch(*added);
    invalidate();
    return added;
}

std::shared_ptr<platform::DisplayObject> HxVBox::removeChild(const platform::DisplayObject& child) {
    auto removed = HxComponent::removeChild(child);
    if (removed) resizes_.unwatch(*removed);
    invalidate();
    return removed;
}

std::shared_ptr<platform::DisplayObject> HxVBox::removeChildAt(int index) {
    auto removed = HxComponent::removeChildAt(index);
    if (removed) resizes_.unwatch(*removed);
    invalidate();
    return removed;
}

void HxVBox::setPadding(double gap) {
    padding_ = gap;
    invalidate();
}

void HxVBox::setEditorMode() {
    if (editorBG_) return;
    editorBG_ = boxPlaceholder(0x00FF00);
    addChild(editorBG_);
}

void HxVBox::draw() {
    const auto size = LinePlacement::place(*this, true, padding_);
    width_ = size.width;
    height_ = size.height;
    dispatch("resize");
}

}  // namespace halvern::bitmapui
