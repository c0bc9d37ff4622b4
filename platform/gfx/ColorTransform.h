#pragma once

#include <cstdint>

namespace platform {

// Per-channel multipliers and offsets applied to unpremultiplied colour:
// channel' = clamp(channel · multiplier + offset, 0, 255). Alpha included.
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

    // Only the alpha multiplier: what an object's alpha amounts to.
    static ColorTransform alpha(double a) {
        ColorTransform t;
        t.alphaMultiplier = a;
        return t;
    }
    // Paints every pixel with one RGB colour keeping its alpha (a tint).
    static ColorTransform tint(std::uint32_t rgb);

    // This transform, then other applied to its result.
    ColorTransform then(const ColorTransform& other) const;
    std::uint32_t apply(std::uint32_t argb) const;
    bool isIdentity() const;
    bool onlyAlpha() const;  // multipliers of 1 for colours and no offsets
    bool operator==(const ColorTransform&) const = default;
};

}  // namespace platform
