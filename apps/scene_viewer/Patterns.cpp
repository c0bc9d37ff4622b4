/*
 * Paints small ARGB images in memory for use as bitmaps and fills. Each builder allocates a new
 * PixelBuffer, fills it and returns it, keeping no state between calls. The gradient and the
 * swatch both take their blended colours from mix.
 */
#include "Patterns.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/PixelBuffer.h"

namespace scene_viewer {
namespace {

std::uint32_t channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

std::uint32_t mix(std::uint32_t from, std::uint32_t to, double t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The channels are unsigned, so the cast must come before the subtraction: 100 - 200 would
        // otherwise wrap round. Alpha blends like the colours; t must stay within 0..1 or a
        // channel spills into its neighbour.
        const double v = channel(from, shift) + (double(channel(to, shift)) - channel(from, shift)) * t;
        out |= static_cast<std::uint32_t>(std::lround(v)) << shift;
    }
    return out;
}

// Hue 0..1 at full saturation and value, opaque.
std::uint32_t hue(double h) {
    // For h = 1/3, h * 6 is 2: red is 1 - 1 = 0, green 2 - 0 clamps to 1, blue is 2 - 2 = 0, so
    // pure green.
    const double r = std::clamp(std::fabs(h * 6 - 3) - 1, 0.0, 1.0);
    const double g = std::clamp(2 - std::fabs(h * 6 - 2), 0.0, 1.0);
    const double b = std::clamp(2 - std::fabs(h * 6 - 4), 0.0, 1.0);
    return 0xFF000000 | (std::uint32_t(r * 255) << 16) | (std::uint32_t(g * 255) << 8) | std::uint32_t(b * 255);
}

}  // namespace

std::shared_ptr<platform::PixelBuffer> Patterns::checker(int cells, int cellSize, std::uint32_t first,
                                                         std::uint32_t second) {
    auto image = std::make_shared<platform::PixelBuffer>(cells * cellSize, cells * cellSize, true, first);
    for (int row = 0; row < cells; ++row) {
        // The buffer already holds the first colour, so just the second is painted: from column 1
        // in even rows, column 0 in odd ones.
        for (int column = (row + 1) % 2; column < cells; column += 2) {
            image->fillRect({double(column * cellSize), double(row * cellSize), double(cellSize), double(cellSize)},
                            second);
        }
    }
    return image;
}

std::shared_ptr<platform::PixelBuffer> Patterns::verticalGradient(int width, int height, std::uint32_t top,
                                                                  std::uint32_t bottom) {
    auto image = std::make_shared<platform::PixelBuffer>(width, height, true, 0);
    for (int y = 0; y < height; ++y) {
        // Dividing by height - 1 gives the last row exactly the bottom colour; a one-row image
        // takes the top colour instead of dividing by zero.
        const std::uint32_t colour = mix(top, bottom, height > 1 ? double(y) / (height - 1) : 0);
        image->fillRect({0, double(y), double(width), 1}, colour);
    }
    return image;
}

std::shared_ptr<platform::PixelBuffer> Patterns::hueSwatch(int width, int height) {
    auto image = std::make_shared<platform::PixelBuffer>(width, height, true, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double h = std::fmod((x + 0.5 * y) / width, 1.0);  // each row a half step on
            // Lower rows fade towards white so the swatch has light and dark as well as hue.
            image->setPixel32(x, y, mix(hue(h), 0xFFFFFFFF, 0.45 * y / std::max(1, height - 1)));
        }
    }
    return image;
}

}  // namespace scene_viewer
