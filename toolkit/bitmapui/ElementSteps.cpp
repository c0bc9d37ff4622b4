/*
 * Connects values read from a layout element to their surroundings: a listener name to a member of
 * the host container, an ID to its translation, a bound text to the container that collects such
 * texts.
 */
#include "toolkit/bitmapui/ElementSteps.h"

#include "platform/core/Log.h"
#include "platform/display/DisplayContainer.h"
#include "platform/io/XmlElement.h"
#include "toolkit/manager/LanguageManager.h"
#include "toolkit/ui/IProBindingContainer.h"

namespace halvern::bitmapui {

using platform::Value;

Value ElementSteps::lookupListener(const LayoutContext& context, const std::string& name, ListenerOwner owner) {
    // The text "null" counts as no listener, so it gives an empty value without a trace.
    if (name.empty() || name == "null" || !context.container) return {};
    const auto& container = context.container;
    if (!container->has(name)) {
        const char* what = owner == ListenerOwner::Button ? "中发现所需要的按钮响应函数" : "中发现所需要的单选/复选框响应函数";
        platform::trace("[HxComponent] 未在" + textForm(*container) + what + name);
        return {};
    }
    if (const Value held = container->get(name); held.isFunction()) return held;
    // A method of the container: called by name, without keeping the container alive.
    std::weak_ptr<platform::DisplayContainer> weak = container;
    // Once the container is gone, the call does nothing and returns an empty value.
    return Value([weak, name](const platform::ValueList& args) -> Value {
        const auto target = weak.lock();
        return target ? target->call(name, args) : Value();
    });
}

std::string ElementSteps::translated(const platform::XmlElement& element, std::string_view idAttribute,
                                     const std::string& text) {
    const std::string translation = manager::LanguageManager::getTranslation(element.attribute(idAttribute));
    return translation.empty() ? text : translation;
}

void ElementSteps::registerBinder(const LayoutContext& context, const std::shared_ptr<ui::IProBindingSupport>& binder) {
    // The cast gives null for a missing container or one that collects no bindings, and the binder
    // is then skipped without a message.
    if (const auto bindings = std::dynamic_pointer_cast<ui::IProBindingContainer>(context.container))
        bindings->addBinder(binder);
}

std::string ElementSteps::textForm(const platform::Object& object) { return "[object " + object.className() + "]"; }

}  // namespace halvern::bitmapui
