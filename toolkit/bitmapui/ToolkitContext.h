#pragma once

#include <memory>

namespace halvern::manager {
class UiResource;
}

namespace halvern::bitmapui {

struct ComponentServices;
struct LayoutReaderState;
struct StyleSettings;

// Every piece of toolkit-wide state in one object: the component base's shared services
// and entry-animation list, the layout reader's state, the style settings and the atlas
// registry. One reset starts all of it afresh, so a program restarting its toolkit, a
// second preview or a test never sees what an earlier one left behind.
class ToolkitContext {
public:
    ToolkitContext();
    ToolkitContext(const ToolkitContext&) = delete;
    ToolkitContext& operator=(const ToolkitContext&) = delete;
    ~ToolkitContext();

    static ToolkitContext& current();
    // Replaces the current context with a fresh one, and also cancels the step loader's
    // transfers, empties its pool and forgets the language table.
    static void reset();

    ComponentServices& components() { return *components_; }
    LayoutReaderState& reader() { return *reader_; }
    StyleSettings& style() { return *style_; }
    manager::UiResource& atlas() { return *atlas_; }

private:
    std::unique_ptr<ComponentServices> components_;
    std::unique_ptr<LayoutReaderState> reader_;
    std::unique_ptr<StyleSettings> style_;
    std::unique_ptr<manager::UiResource> atlas_;
};

}  // namespace halvern::bitmapui
