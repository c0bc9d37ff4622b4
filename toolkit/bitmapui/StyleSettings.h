#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Subscription.h"

namespace halvern::bitmapui {

// The toolkit-wide defaults components fall back to (their fixed names are HxStyle's), and
// the progress wiring of the atlas load.
struct StyleSettings {
    std::uint32_t defaultLableColor = 0xFFFFFF;
    std::int32_t defaultBtnLableBorder = -1;
    std::uint32_t defaultBtnLableSize = 12;
    bool defaultBtnLableBold = false;
    std::int32_t defaultTextBg = -1;
    std::int32_t defaultTextBorderInputLt = -1;
    std::int32_t defaultTextBorderInputRb = -1;
    std::int32_t defaultTextInputBg = -1;
    std::int32_t defaultHoverBg = 0x333333;
    std::int32_t defaultListMinwidth = 120;
    bool autoRelease = false;
    std::string textFont;  // "" for the host's usual font

    std::function<void(std::uint32_t)> onAtlasProgress;
    std::function<void()> onAtlasError;
    platform::Subscription atlasProgress;
};

}  // namespace halvern::bitmapui
