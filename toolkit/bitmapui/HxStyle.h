#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Value.h"

namespace halvern::bitmapui {

struct StyleSettings;

// The toolkit-wide defaults components fall back to (StyleSettings), and initUI, which
// loads the asset atlas. Settings are read when a component is created or reformatted;
// changing one later leaves existing components as they are. Never instantiated.
class HxStyle {
public:
    HxStyle() = delete;

    static constexpr const char* Hx_NAMEPATH = "Halvern";

    // The current settings, kept in the toolkit context (ToolkitContext::reset puts them back).
    static StyleSettings& settings();

    // The font set by the application, or the host's usual one: "微软雅黑" on Windows,
    // "华文黑体" elsewhere. Setting "" brings the host default back.
    static std::string defaultTextFont();
    static void setDefaultTextFont(std::string font);

    // Loads the atlas src + ".xml" and src + ".png" through the resource centre into the
    // atlas registry. onReady gets the namespace and the sub-atlas name when the atlas is
    // built, onProgress the resource centre's progress value, onError nothing (at most once
    // per call).
    static void initUI(const std::string& src, platform::Value onReady,
                       std::function<void(std::uint32_t per)> onProgress = nullptr,
                       std::function<void()> onError = nullptr);
};

}  // namespace halvern::bitmapui
