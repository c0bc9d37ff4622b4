#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace halvern::bitmapui {

class HxComponent;
class IHxEditor;

// The editor-facing side of the components. Members whose names begin with "$" and
// editor operations (setEditorMode, setSrc, setPath, ...) are declared in each class's
// schema as editor members: they are not among the component's named members, and C++
// callers reach them only here. The layout reader and the layout editor include this
// header; ordinary callers have no reason to.
class NSEditor {
public:
    NSEditor() = delete;

    // The registered layout editor ($EDITOR of HxComponent), null when none.
    static void setEditor(std::shared_ptr<IHxEditor> editor);
    static const std::shared_ptr<IHxEditor>& editor();

    static bool has(const HxComponent& component, std::string_view name);
    // Null for an unknown name or an operation.
    static platform::Value get(const HxComponent& component, std::string_view name);
    // Throws platform::Error for an unknown or read-only member.
    static void set(HxComponent& component, std::string_view name, const platform::Value& value);
    // Throws platform::Error when there is no such operation.
    static platform::Value call(HxComponent& component, std::string_view name, const platform::ValueList& args = {});
    static std::vector<std::string> memberNames(const HxComponent& component);
};

}  // namespace halvern::bitmapui
