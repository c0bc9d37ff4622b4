/*
 * Declares how two test components are built from layout XML and exported again, and binds them to
 * their element names. Each schema extends the base component's and gives its attributes and steps
 * a number that sets when they run. Once registered, the reader creates the object, applies the
 * attributes and then runs the later steps, which use what the earlier ones stored.
 */
#include "TestComponents.h"

#include "platform/display/DisplayContainer.h"
#include "toolkit/bitmapui/ElementSteps.h"
#include "toolkit/bitmapui/LayoutReader.h"

namespace halvern::bitmapui::testing {

using platform::Value;

const ComponentSchema& TestWidget::classSchema() {
    using W = TestWidget;
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const auto schema =
        ComponentSchemaOf<TestWidget>("TestWidget", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<TestWidget>(); })
            .field("label", &W::label)
            .field("callback", &W::callback)
            .editorField("$note", &W::note_)
            .editorField("$callback_String", &W::listenerName)
            .attribute("label", AttributeKind::Text, &W::label, 2,
                       [](W& w, const Value& v, const LayoutContext& c) {
                           w.label = ElementSteps::translated(c.element, "labelID", v.toString());
                       })
            .size(4)
            .attribute("listener", AttributeKind::Text, &W::listenerName, 3, &W::listenerName, {.in = ExportIn::Layout})
            .attribute("note", AttributeKind::Text, &W::note_, 3, &W::note_, {.in = ExportIn::Layout})
            .attribute("file", AttributeKind::Text, &W::data, 1, &W::data)
            .step(5, [](W& w, const LayoutContext& c) {
                // Uses the name stored by the listener attribute at step 3, so this number must
                // stay the higher one.
                w.callback = ElementSteps::lookupListener(c, w.listenerName, ElementSteps::ListenerOwner::Button);
            })
            .step(6, [](W& w, const LayoutContext& c) {
                // Without a binding attribute nothing is registered. shared_from_this needs an
                // object already owned by a shared_ptr, as the create function provides.
                if (!c.element.attribute("binding").empty())
                    ElementSteps::registerBinder(c, std::static_pointer_cast<TestWidget>(w.shared_from_this()));
                w.atlasNamespace = c.nameString;
                w.editorMode = c.forEditor();
            });
    return schema;
}

// The width is applied through setSize with a height of 0, and child elements are accepted.
const ComponentSchema& TestPanel::classSchema() {
    static const auto schema =
        ComponentSchemaOf<TestPanel>("TestPanel", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<TestPanel>(); })
            .attribute("width", AttributeKind::Uint32, &TestPanel::width, 1,
                       [](TestPanel& p, const Value& v) { p.setSize(AttributeText::uint32(v), 0); })
            .childElements();
    return schema;
}

void registerTestElements() {
    LayoutReader::registerElement("TestWidget", TestWidget::classSchema());
    LayoutReader::registerElement("TestPanel", TestPanel::classSchema());
}

}  // namespace halvern::bitmapui::testing
