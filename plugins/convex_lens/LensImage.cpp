#include "plugins/convex_lens/LensImage.h"

#include <cmath>

#include "plugin_sdk/Int32.h"

namespace plugins::convex_lens {

LensImage LensImage::forCandleAt(std::int32_t candleX, std::int32_t f) {
    using plugin_sdk::toInt32;
    LensImage image{};
    image.candleCentre = static_cast<std::int64_t>(std::trunc(candleX + 13.5));
    image.lensCentre = toInt32(std::trunc(kLensX + 9.5));
    image.u = image.lensCentre - image.candleCentre;
    const double u = static_cast<double>(image.u);
    image.v = image.u == f ? 0 : toInt32(u * f / (u - f));
    // A candle at the lens itself (possible only in a received record) forms no image;
    // its ratio is taken as 0 rather than 0 / 0.
    const double ratio = image.u == 0 ? 0 : image.v / u;
    image.x = image.lensCentre + image.v + 13.5;
    // The magnification is -v / u: the image's flame stands that many times the candle's
    // flame height above the axis (below it when the image is inverted).
    image.y = kAxisY + kFlameHeight * ratio;
    image.scaleX = ratio;
    image.scaleY = -2 * ratio;
    if (image.u > f) {
        image.x -= 26 * ratio;
        image.alpha = 1;
    } else {
        image.alpha = 0.5;
    }
    return image;
}

}  // namespace plugins::convex_lens
