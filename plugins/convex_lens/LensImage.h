#pragma once

#include <cstdint>

namespace plugins::convex_lens {

// Where a thin converging lens forms the candle's image on the bench, in the bench's
// pixels: the candle picture is 27 wide and the lens picture 19.
struct LensImage {
    static constexpr std::int32_t kFocalLength = 117;
    static constexpr double kLensX = 416;

    std::int32_t candleCentre;  // LaZhu_x
    std::int32_t lensCentre;    // TuTouJing_x
    std::int32_t u;             // object distance
    std::int32_t v;             // image distance; 0 when the candle is at the focus
    double x;                   // of the image picture
    double scaleX, scaleY;
    double alpha;               // 1 for a real image, 0.5 for a virtual one

    static LensImage forCandleAt(std::int32_t candleX, std::int32_t f = kFocalLength);
};

}  // namespace plugins::convex_lens
