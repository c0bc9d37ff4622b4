/*
 * Reaches a component's editor members by name: each access looks the name up in the component's
 * schema and runs the member's matching function on that component. Reading is lenient, while
 * writing and calling throw when that function is absent.
 */
#include "toolkit/bitmapui/NSEditor.h"

#include "platform/core/Error.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/IHxEditor.h"
#include "toolkit/bitmapui/ComponentServices.h"
#include "toolkit/bitmapui/ToolkitContext.h"

namespace halvern::bitmapui {

namespace {

// Returns a reference so that setEditor() can assign through it. The slot belongs to the current
// ToolkitContext, so another context has its own editor.
std::shared_ptr<IHxEditor>& registeredEditor() { return ToolkitContext::current().components().editor; }

const platform::MemberTable::Member* find(const HxComponent& component, std::string_view name) {
    return component.schema().editorMembers().find(name);
}

}  // namespace

void NSEditor::setEditor(std::shared_ptr<IHxEditor> editor) { registeredEditor() = std::move(editor); }
const std::shared_ptr<IHxEditor>& NSEditor::editor() { return registeredEditor(); }

// True for properties and operations alike, so a true result does not promise that get(), set() or
// call() will work.
bool NSEditor::has(const HxComponent& component, std::string_view name) { return find(component, name) != nullptr; }

platform::Value NSEditor::get(const HxComponent& component, std::string_view name) {
    const auto* member = find(component, name);
    // A member without a getter reads as an empty Value, just like an unknown name; use has() to
    // tell them apart.
    return member && member->get ? member->get(component) : platform::Value();
}

void NSEditor::set(HxComponent& component, std::string_view name, const platform::Value& value) {
    const auto* member = find(component, name);
    if (!member || !member->set)
        throw platform::Error(component.schema().className() + " has no writable editor member " + std::string(name));
    member->set(component, value);
}

platform::Value NSEditor::call(HxComponent& component, std::string_view name, const platform::ValueList& args) {
    const auto* member = find(component, name);
    if (!member || !member->call)
        throw platform::Error(component.schema().className() + " has no editor operation " + std::string(name));
    return member->call(component, args);
}

std::vector<std::string> NSEditor::memberNames(const HxComponent& component) {
    return component.schema().editorMembers().names();
}

}  // namespace halvern::bitmapui
