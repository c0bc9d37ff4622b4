/*
 * Maps ARGB colours channel by channel through multipliers and offsets. apply runs each byte
 * through channel, which scales, offsets and clamps it before putting it back in place. then folds
 * two transforms into one, and the two predicates let callers skip or simplify pixel work.
 */
#include "platform/gfx/ColorTransform.h"

#include <cmath>

namespace platform {

namespace {

// Nearest integer, halves upward, held to 0 .. 255 (NaN gives 0).
std::uint32_t clampChannel(double value) {
    // Written as a negated test so that NaN, which fails the comparison, lands here and never
    // reaches the cast.
    if (!(value > 0)) {
        return 0;
    }
    if (value >= 255) {
        return 255;
    }
    return static_cast<std::uint32_t>(std::floor(value + 0.5));
}

std::uint32_t channel(std::uint32_t argb, int shift, double multiplier, double offset) {
    double value = static_cast<double>((argb >> shift) & 0xFF);
    // The clamp keeps the result within one byte, so it cannot spill into the next channel: 200 at
    // multiplier 1.5 and offset 20 gives 320, held to 255.
    return clampChannel(value * multiplier + offset) << shift;
}

}  // namespace

ColorTransform ColorTransform::tint(std::uint32_t rgb) {
    ColorTransform t;
    t.redMultiplier = t.greenMultiplier = t.blueMultiplier = 0;
    t.redOffset = (rgb >> 16) & 0xFF;
    t.greenOffset = (rgb >> 8) & 0xFF;
    t.blueOffset = rgb & 0xFF;
    return t;
}

// Composed without clamping between the two, as nested display objects combine theirs.
ColorTransform ColorTransform::then(const ColorTransform& o) const {
    // Red offsets of 100 and then -100 add up to 0, so 255 stays 255; two apply calls would clamp
    // in between and give 155.
    ColorTransform t;
    t.redMultiplier = redMultiplier * o.redMultiplier;
    t.greenMultiplier = greenMultiplier * o.greenMultiplier;
    t.blueMultiplier = blueMultiplier * o.blueMultiplier;
    t.alphaMultiplier = alphaMultiplier * o.alphaMultiplier;
    t.redOffset = redOffset * o.redMultiplier + o.redOffset;
    t.greenOffset = greenOffset * o.greenMultiplier + o.greenOffset;
    t.blueOffset = blueOffset * o.blueMultiplier + o.blueOffset;
    t.alphaOffset = alphaOffset * o.alphaMultiplier + o.alphaOffset;
    return t;
}

std::uint32_t ColorTransform::apply(std::uint32_t argb) const {
    return channel(argb, 24, alphaMultiplier, alphaOffset) | channel(argb, 16, redMultiplier, redOffset) |
           channel(argb, 8, greenMultiplier, greenOffset) | channel(argb, 0, blueMultiplier, blueOffset);
}

bool ColorTransform::isIdentity() const { return *this == ColorTransform{}; }

bool ColorTransform::onlyAlpha() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && redOffset == 0 &&
           greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
}

}  // namespace platform
