#pragma once

#include <cstdint>

// Conversions between the unpremultiplied 0xAARRGGBB colours of the public interface and
// the premultiplied pixels cairo keeps. Rounded to nearest, so that premultiplying what
// unpremultiplying gave returns the stored pixel unchanged.
namespace platform::premultiplied {

// v / 255 rounded to nearest, exact for v in 0 .. 255 · 255.
inline std::uint32_t div255(std::uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

inline std::uint32_t fromArgb(std::uint32_t argb) {
    std::uint32_t a = argb >> 24;
    if (a == 255) {
        return argb;
    }
    if (a == 0) {
        return 0;
    }
    std::uint32_t r = div255(((argb >> 16) & 0xFF) * a);
    std::uint32_t g = div255(((argb >> 8) & 0xFF) * a);
    std::uint32_t b = div255((argb & 0xFF) * a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline std::uint32_t toArgb(std::uint32_t pixel) {
    std::uint32_t a = pixel >> 24;
    if (a == 255) {
        return pixel;
    }
    if (a == 0) {
        return 0;
    }
    auto channel = [a](std::uint32_t c) {
        std::uint32_t v = (c * 255 + a / 2) / a;
        return v > 255 ? 255u : v;
    };
    return (a << 24) | (channel((pixel >> 16) & 0xFF) << 16) | (channel((pixel >> 8) & 0xFF) << 8) |
           channel(pixel & 0xFF);
}

}  // namespace platform::premultiplied
