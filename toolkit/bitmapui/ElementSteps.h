#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Value.h"
#include "toolkit/bitmapui/LayoutContext.h"

namespace platform {
class Object;
class XmlElement;
}  // namespace platform

namespace halvern::ui {
class IProBindingSupport;
}

namespace halvern::bitmapui {

// Steps that several layout elements share: listener lookup on the host container,
// translated texts and the registration of bound texts. Kept apart from the reader, which
// knows every component class, so that a component needs only this to read its element.
class ElementSteps {
public:
    enum class ListenerOwner { Button, RadioButton };

    ElementSteps() = delete;

    // The container's member named by a listener attribute, as a callable, or null (with
    // the reader's message when the container has no such member).
    static platform::Value lookupListener(const LayoutContext& context, const std::string& name, ListenerOwner owner);
    // The translation of the ID attribute, or the given text when it has none.
    static std::string translated(const platform::XmlElement& element, std::string_view idAttribute,
                                  const std::string& text);
    // Registers a bound text with a container that collects them.
    static void registerBinder(const LayoutContext& context, const std::shared_ptr<ui::IProBindingSupport>& binder);
    // An object's text form in messages: "[object ClassName]".
    static std::string textForm(const platform::Object& object);
};

}  // namespace halvern::bitmapui
