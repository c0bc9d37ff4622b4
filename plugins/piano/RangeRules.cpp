#include "plugins/piano/RangeRules.h"

#include <algorithm>
#include <cmath>

#include "platform/io/NumberText.h"

namespace plugins::piano::range_rules {
namespace {

struct Row {
    double above;  // x > above (the first row: x >= 0)
    double below;  // x < below
    double snapped;
    std::uint32_t firstCode;
};

constexpr Row kRows[] = {
    {0, 85, 19, 3},      {84, 152, 85, 15},   {151, 218, 152, 27}, {217, 284, 218, 39},
    {283, 350, 284, 51}, {349, 416, 350, 63}, {415, 482, 416, 75},
};

}  // namespace

std::uint32_t keyCount(double rectWidth) {
    return platform::NumberText::toUint32(std::trunc(rectWidth / 10) + rectWidth * 5 / kOctaveWidth);
}

std::optional<Snap> snap(double x, bool keepZero) {
    std::optional<Snap> result;
    // The rows are tried one after another, each on the x the one before may have moved.
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        if (i == 0 && keepZero && x == 0) {
            result = Snap{0, row.firstCode};
            continue;
        }
        const bool inside = (i == 0 ? x >= 0 : x > row.above) && x < row.below;
        if (!inside) continue;
        x = row.snapped;
        result = Snap{x, row.firstCode};
    }
    return result;
}

double widened(double x, double rectWidth) {
    if (x + rectWidth > kWidenLimit) rectWidth = kWidenLimit - x;
    return rectWidth + kOctaveWidth;
}

double narrowed(double rectWidth) { return std::max(kMinWidth, rectWidth - kOctaveWidth); }

}  // namespace plugins::piano::range_rules
