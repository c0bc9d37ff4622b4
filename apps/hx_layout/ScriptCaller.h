#pragma once

#include "platform/core/Object.h"

namespace hx_layout {

// The command caller of a previewed layout: it answers every function a component's
// script names and logs the call, so a designer sees which script a click ran.
class ScriptCaller : public platform::Object {
public:
    std::string className() const override { return "ScriptCaller"; }
    bool has(std::string_view) const override { return true; }
    platform::Value get(std::string_view) const override { return {}; }
    // Logs "[hx-layout] script NAME(ARG, ...)".
    platform::Value call(std::string_view name, const platform::ValueList& args = {}) override;
};

}  // namespace hx_layout
