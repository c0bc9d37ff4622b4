/*
 * Turns a script call into one trace line, such as f(1, 2), and returns an empty value without
 * running anything.
 */
#include "ScriptCaller.h"

#include "platform/core/Log.h"

namespace hx_layout {

platform::Value ScriptCaller::call(std::string_view name, const platform::ValueList& args) {
    std::string line = "[hx-layout] script " + std::string(name) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) line += (i > 0 ? ", " : "") + args[i].toString();
    platform::trace(line + ")");
    return {};
}

}  // namespace hx_layout
