#pragma once

#include "platform/gfx/ColorTransform.h"

namespace plugins::piano {

// A key being played: red kept, green and blue taken away, half transparent.
inline platform::ColorTransform pressedTint() {
    platform::ColorTransform tint;
    tint.greenMultiplier = 0;
    tint.blueMultiplier = 0;
    tint.alphaMultiplier = 0.5;
    return tint;
}

}  // namespace plugins::piano
