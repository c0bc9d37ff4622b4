/*
 * Gives LineBox a schema of its own and handles insertion at an index: the base container takes
 * the child, then the box watches its size and asks for a new placing.
 */
#include "toolkit/bitmapui/HxHBox.h"

#include "toolkit/bitmapui/ComponentSchema.h"

namespace halvern::bitmapui {

HxHBox::HxHBox() : LineBox(false, 0xFF9900) {}
HxHBox::~HxHBox() = default;

const ComponentSchema& HxHBox::classSchema() {
    static const auto schema =
        ComponentSchemaOf<HxHBox>("HxHBox", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxHBox>(); })
            .property("padding", &HxHBox::padding, [](HxHBox& b, const platform::Value& v) { b.setPadding(v.toNumber()); })
            .field("autoFly", &HxHBox::autoFly)
            .editorMethod("setEditorMode", &HxHBox::setEditorMode)
            // the element: x, y, name and the binding, then the editor mode
            .spacing(ComponentSchema::Spacing::BlankBefore)
            .step(1, [](HxHBox& b, const LayoutContext& c) {
                if (c.forEditor()) b.setEditorMode();
            });
    return schema;
}

std::shared_ptr<platform::DisplayObject> HxHBox::addChildAt(std::shared_ptr<platform::DisplayObject> child, int index) {
    auto added = HxComponent::addChildAt(std::move(child), index);
    if (added) watch(added);
    // Called without asking autoPlace() here, and also when nothing was added; only a child really
    // added is watched.
    invalidate();
    return added;
}

}  // namespace halvern::bitmapui
