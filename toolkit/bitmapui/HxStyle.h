#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Value.h"

namespace halvern::bitmapui {

// The toolkit-wide defaults components fall back to, and initUI, which loads the asset
// atlas. Settings are read when a component is created or reformatted; changing one later
// leaves existing components as they are. Never instantiated.
class HxStyle {
public:
    HxStyle() = delete;

    static constexpr const char* Hx_NAMEPATH = "Halvern";


    static std::uint32_t default_lable_color;
    static std::int32_t default_btn_lable_border;
    static std::uint32_t default_btn_lable_size;
    static bool default_btn_lable_bold;
    static std::int32_t default_text_bg;
    static std::int32_t default_text_border_input_lt;
    static std::int32_t default_text_border_input_rb;
    static std::int32_t default_text_input_bg;
    static std::int32_t default_hover_bg;
    static std::int32_t default_list_minwidth;
    static bool autoRelease;

    // The font set by the application, or the host's usual one: "微软雅黑" on Windows,
    // "华文黑体" elsewhere. Setting "" brings the host default back.
    static std::string default_text_font();
    static void set_default_text_font(std::string font);

    // Loads the atlas src + ".xml" and src + ".png" through the resource centre into the
    // atlas registry. onReady gets the namespace and the sub-atlas name when the atlas is
    // built, onProgress the resource centre's progress value, onError nothing (at most once
    // per call).
    static void initUI(const std::string& src, platform::Value onReady,
                       std::function<void(std::uint32_t per)> onProgress = nullptr,
                       std::function<void()> onError = nullptr);

    // Puts every setting back to its default (for programs and tests that start over).
    static void resetDefaults();
};

}  // namespace halvern::bitmapui
