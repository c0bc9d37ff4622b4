#pragma once

#include <cstdint>

namespace plugins::convex_lens {

// Where a thin converging lens forms the candle's image on the bench, in the bench's
// pixels: the candle picture is 27 wide and the lens picture 19; the candle's flame stands
// kFlameHeight above the principal axis.
struct LensImage {
    static constexpr std::int32_t kFocalLength = 117;
    static constexpr double kLensX = 416;
    static constexpr double kAxisY = 255;
    static constexpr double kFlameHeight = 22;

    // Distances are 64-bit: a received candle x may lie anywhere in the 32-bit range.
    std::int64_t candleCentre;  // LaZhu_x
    std::int32_t lensCentre;    // TuTouJing_x
    std::int64_t u;             // object distance
    std::int32_t v;             // image distance; 0 when the candle is at the focus
    double x, y;                // of the image picture; y is its flame row
    double scaleX, scaleY;
    double alpha;               // 1 for a real image, 0.5 for a virtual one

    static LensImage forCandleAt(std::int32_t candleX, std::int32_t f = kFocalLength);
};

}  // namespace plugins::convex_lens
