#include "TestComponents.h"

#include "platform/display/DisplayContainer.h"
#include "toolkit/bitmapui/LayoutReader.h"

namespace halvern::bitmapui::testing {

using platform::Value;

const ComponentSchema& TestWidget::classSchema() {
    static const auto schema =
        ComponentSchemaOf<TestWidget>("TestWidget", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<TestWidget>(); })
            .field("label", &TestWidget::label)
            .field("callback", &TestWidget::callback)
            .editorField("$note", &TestWidget::note_)
            .editorField("$callback_String", &TestWidget::listenerName)
            .attribute("file", AttributeKind::Text, "data")
            .attribute("label", AttributeKind::Text, [](const TestWidget& w) { return w.label; }, nullptr)
            .step([](TestWidget& w, const LayoutContext& c) { w.label = LayoutReader::translated(c.element, "labelID", "label"); })
            .attribute("note", AttributeKind::Text, "$note")
            .attribute("listener", AttributeKind::Text, "$callback_String")
            .attribute("width", AttributeKind::Uint32, [](const TestWidget& w) { return w.width(); }, nullptr)
            .attribute("height", AttributeKind::Uint32, [](const TestWidget& w) { return w.height(); }, nullptr)
            .step([](TestWidget& w, const LayoutContext& c) {
                w.setSize(c.element.uint32Attribute("width"), c.element.uint32Attribute("height"));
            })
            .step([](TestWidget& w, const LayoutContext& c) {
                w.callback = LayoutReader::lookupListener(c, w.listenerName, LayoutReader::ListenerOwner::Button);
            })
            .step([](TestWidget& w, const LayoutContext& c) {
                if (!c.element.attribute("binding").empty())
                    LayoutReader::registerBinder(c, std::static_pointer_cast<TestWidget>(w.shared_from_this()));
                w.atlasNamespace = c.nameString;
                w.editorMode = c.forEditor();
            })
            .exportXml({"label", "width", "height", "listener", "note", "file"})
            .exportJson({"label", "width", "height", "file"});
    return schema;
}

const ComponentSchema& TestPanel::classSchema() {
    static const auto schema =
        ComponentSchemaOf<TestPanel>("TestPanel", &HxComponent::classSchema())
            .create([](const LayoutContext&) { return std::make_shared<TestPanel>(); })
            .attribute("width", AttributeKind::Uint32, [](const TestPanel& p) { return p.width(); },
                       [](TestPanel& p, const Value& v) { p.setSize(static_cast<std::uint32_t>(v.toNumber()), 0); })
            .childElements();
    return schema;
}

void registerTestElements() {
    LayoutReader::registerElement("TestWidget", TestWidget::classSchema());
    LayoutReader::registerElement("TestPanel", TestPanel::classSchema());
}

}  // namespace halvern::bitmapui::testing
