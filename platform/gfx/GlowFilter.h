#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/Point.h"

namespace platform {

class PixelBuffer;

// A glow around (or, inner, inside) the drawn pixels: the alpha of the content blurred by
// a box blur of blurX × blurY applied quality times, multiplied by strength, painted in
// color at alpha. Knockout leaves only the glow.
struct GlowFilter {
    std::uint32_t color = 0xFF0000;
    double alpha = 1;
    double blurX = 6;
    double blurY = 6;
    double strength = 2;
    int quality = 1;
    bool inner = false;
    bool knockout = false;

    // How far an outer glow reaches past the content on each side, in pixels.
    Point reach() const;

    struct Result {
        std::shared_ptr<PixelBuffer> image;  // content and glow composited
        Point offset;                        // where image's 0,0 lies relative to the content's
    };
    // The content with its glow, grown by reach() on every side for an outer glow; a null
    // image for released content. Blur is held to 0 .. 255 and quality to 0 .. 15.
    Result apply(const PixelBuffer& content) const;

    bool operator==(const GlowFilter&) const = default;
};

}  // namespace platform
