/*
 * Logs which component is attached to or detached from the editor, and changes nothing on the
 * component.
 */
#include "LoggingEditor.h"

#include "platform/core/Log.h"
#include "toolkit/bitmapui/ComponentSchema.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace hx_layout {

namespace {

std::string describe(const halvern::bitmapui::HxComponent& c) {
    // Gives the schema's class name, then the component's own name in single quotes.
    return c.schema().className() + " '" + c.name() + "'";
}

}  // namespace

void LoggingEditor::configListener(const std::shared_ptr<halvern::bitmapui::HxComponent>& target) {
    // A null target is skipped without a log line.
    if (target) platform::trace("[hx-layout] editor: configListener " + describe(*target));
}

void LoggingEditor::unconfigListener(const std::shared_ptr<halvern::bitmapui::HxComponent>& target) {
    if (target) platform::trace("[hx-layout] editor: unconfigListener " + describe(*target));
}

}  // namespace hx_layout
