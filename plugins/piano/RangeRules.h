#pragma once

#include <cstdint>
#include <optional>

namespace plugins::piano {

// The rules of the panel's range window, in miniature pixels: one octave is 66 wide, the
// miniature 493, and the window snaps to the C of an octave (the first C at 19).
namespace range_rules {

constexpr double kOctaveWidth = 66;
constexpr double kMiniatureWidth = 493;
constexpr double kMinWidth = 132;
constexpr double kWidenLimit = 416;

struct Snap {
    double x;
    std::uint32_t firstCode;
};

// Keys asked of the strip for a window width: whole part of (width / 10) + width * 5 / 66.
std::uint32_t keyCount(double rectWidth);
// Where a window released at x snaps and from which key the strip starts; nothing for
// x of 482 or more (or below 0). `keepZero` is the apply rule: an x of exactly 0 stays 0
// (the strip still starts at code 3).
std::optional<Snap> snap(double x, bool keepZero);
// The width after widening or narrowing by one octave, the window being at x.
double widened(double x, double rectWidth);
double narrowed(double rectWidth);

}  // namespace range_rules
}  // namespace plugins::piano
