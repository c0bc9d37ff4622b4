/*
 * Describes the box that stacks its children downwards to the layout reader: one schema, built on
 * first use, supplies its factory, its padding property and its entry into editor mode.
 */
#include "toolkit/bitmapui/HxVBox.h"

#include "toolkit/bitmapui/ComponentSchema.h"

namespace halvern::bitmapui {

HxVBox::HxVBox() : LineBox(true, 0x00FF00) {}
HxVBox::~HxVBox() = default;

const ComponentSchema& HxVBox::classSchema() {
    static const auto schema =
        ComponentSchemaOf<HxVBox>("HxVBox", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<HxVBox>(); })
            .property("padding", &HxVBox::padding, [](HxVBox& b, const platform::Value& v) { b.setPadding(v.toNumber()); })
            .editorMethod("setEditorMode", &HxVBox::setEditorMode)
            // the element: x, y, name and the binding, then the editor mode
            .spacing(ComponentSchema::Spacing::BlankBefore)
            .step(1, [](HxVBox& b, const LayoutContext& c) {
                // A context without a container marks an editor build; a build into a host
                // container skips this call.
                if (c.forEditor()) b.setEditorMode();
            });
    return schema;
}

}  // namespace halvern::bitmapui
