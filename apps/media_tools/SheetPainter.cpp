/*
 * Draws the example sheets from plain rectangles and from ellipses built of one-pixel-high
 * rectangles. Sizes are mostly fractions of the cell or picture, so the drawings scale with it.
 * Frames run left to right and, for the walker, directions run top to bottom, so a cell starts at
 * (frame * cellW, row * cellH). Each painter returns a new buffer that the caller shares.
 */
#include "SheetPainter.h"

#include <array>
#include <cmath>
#include <numbers>

#include "platform/gfx/PixelBuffer.h"

namespace media_tools {

namespace {

// Fills the ellipse of centre (cx, cy) and radii (rx, ry), one scan line at a time.
void ellipse(platform::PixelBuffer& b, double cx, double cy, double rx, double ry, std::uint32_t argb) {
    // Keeps the division by ry * ry below away from zero.
    if (rx <= 0 || ry <= 0) return;
    for (double y = -ry; y <= ry; y += 1) {
        // Half the width of the line at height y: the full rx at y = 0, nothing at y = -ry. The
        // max() stops a rounding error from putting a negative number under the root.
        const double half = rx * std::sqrt(std::max(0.0, 1 - (y * y) / (ry * ry)));
        b.fillRect({cx - half, cy + y, 2 * half, 1}, argb);
    }
}

// Unit steps of each row's facing direction.
constexpr std::array<std::array<int, 2>, 8> kFacing = {{{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}}};

}  // namespace

std::shared_ptr<platform::PixelBuffer> SheetPainter::coin(int frames, int cellW, int cellH) {
    auto sheet = std::make_shared<platform::PixelBuffer>(frames * cellW, cellH, true, 0);
    for (int f = 0; f < frames; ++f) {
        // One full turn spread over the frames. With 8 frames the cosine is 1 at frame 0, about 0
        // at frame 2 and -1 at frame 4, so the coin is seen full, on edge, then from the back.
        const double turn = std::cos(2 * std::numbers::pi * f / frames);
        const double cx = f * cellW + cellW / 2.0, cy = cellH / 2.0;
        // The edge-on coin keeps a radius of 2 so that it does not vanish. In a 48-pixel cell the
        // full radius is 24 - 2 = 22.
        const double rx = std::max(2.0, std::abs(turn) * (cellW / 2.0 - 2)), ry = cellH / 2.0 - 2;
        ellipse(*sheet, cx, cy, rx, ry, 0xFFB8860B);
        // The inner disc is darker while the cosine is negative, which tells the back from the
        // front.
        ellipse(*sheet, cx, cy, rx * 0.75, ry * 0.75, turn >= 0 ? 0xFFFFD700 : 0xFFE8B923);
    }
    return sheet;
}

std::shared_ptr<platform::PixelBuffer> SheetPainter::walker(int rows, int frames, int cellW, int cellH) {
    auto sheet = std::make_shared<platform::PixelBuffer>(frames * cellW, rows * cellH, true, 0);
    for (int r = 0; r < rows; ++r)
        for (int f = 0; f < frames; ++f) {
            const double x0 = f * cellW, y0 = r * cellH;
            const double cx = x0 + cellW / 2.0;
            // Even and odd frames swing opposite ways, by 5.76 pixels in a 48-pixel cell; the
            // second leg takes the same swing with its sign reversed.
            const double swing = (f % 2 == 0 ? 1 : -1) * cellW * 0.12;
            // legs, body, head, then the nose toward the facing direction
            sheet->fillRect({cx - cellW * 0.18 + swing, y0 + cellH * 0.7, cellW * 0.12, cellH * 0.28}, 0xFF30394A);
            sheet->fillRect({cx + cellW * 0.06 - swing, y0 + cellH * 0.7, cellW * 0.12, cellH * 0.28}, 0xFF30394A);
            // Each row adds 15 to the red part, from 0x2E in row 0 to 0x97 in row 7, so the
            // directions can be told apart by colour. Red would spill into the alpha byte from row
            // 14 on.
            ellipse(*sheet, cx, y0 + cellH * 0.55, cellW * 0.26, cellH * 0.2, 0xFF2E7D32 + std::uint32_t(r) * 0x0F0000);
            ellipse(*sheet, cx, y0 + cellH * 0.25, cellW * 0.22, cellW * 0.22, 0xFFF1C27D);
            // Rows past the eighth start over, so row 8 faces the same way as row 0.
            const auto& d = kFacing[static_cast<std::size_t>(r) % kFacing.size()];
            ellipse(*sheet, cx + d[0] * cellW * 0.18, y0 + cellH * 0.25 + d[1] * cellW * 0.14, cellW * 0.07,
                    cellW * 0.07, 0xFFC62828);
        }
    return sheet;
}

std::shared_ptr<platform::PixelBuffer> SheetPainter::digits(int cellW, int cellH) {
    // Segments a to g of each digit, as bits 0 to 6.
    constexpr std::array<int, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    auto strip = std::make_shared<platform::PixelBuffer>(10 * cellW, cellH, true, 0);
    const double t = std::max(2.0, cellW * 0.16), m = cellW * 0.15;
    // h is half the digit's height inside the margins: a 20x36 cell has m = 3, so w = 14 and h =
    // 15.
    const double w = cellW - 2 * m, h = (cellH - 2 * m) / 2;
    for (int d = 0; d < 10; ++d) {
        const double x = d * cellW + m, y = m;
        // The order must match the bits: top, upper right, lower right, bottom, lower left, upper
        // left, middle.
        const std::array<platform::Rect, 7> bars = {{{x, y, w, t},
                                                     {x + w - t, y, t, h},
                                                     {x + w - t, y + h, t, h},
                                                     {x, y + 2 * h - t, w, t},
                                                     {x, y + h, t, h},
                                                     {x, y, t, h},
                                                     {x, y + h - t / 2, w, t}}};
        // Digit 1 has the mask 0x06, bits 1 and 2, so just the two right-hand bars are filled.
        for (int s = 0; s < 7; ++s)
            if (kSegments[static_cast<std::size_t>(d)] & (1 << s)) strip->fillRect(bars[static_cast<std::size_t>(s)], 0xFFFFB300);
    }
    return strip;
}

std::shared_ptr<platform::PixelBuffer> SheetPainter::picture(int w, int h, int variant) {
    auto image = std::make_shared<platform::PixelBuffer>(w, h, false, 0xFF000000);
    const std::uint32_t skies[] = {0xFF6EC6FF, 0xFFFFB74D, 0xFF9575CD, 0xFF4DB6AC};
    const std::uint32_t hills[] = {0xFF388E3C, 0xFF8D6E63, 0xFF3949AB, 0xFF00796B};
    // The cast comes before the remainder, so a negative variant still gives an index from 0 to 3:
    // -1 gives 3, and 5 gives 1.
    const std::size_t k = static_cast<std::size_t>(variant) % 4;
    image->fillRect({0, 0, double(w), double(h)}, skies[k]);
    ellipse(*image, w * 0.75, h * 0.25, h * 0.12, h * 0.12, 0xFFFFF176);
    // The hills are centred on the bottom edge, so only their upper halves lie inside the picture.
    ellipse(*image, w * 0.3, double(h), w * 0.5, h * 0.45, hills[k]);
    // The nearer index wraps, so variant 3 takes its second hill from colour 0.
    ellipse(*image, w * 0.85, double(h), w * 0.4, h * 0.3, hills[(k + 1) % 4]);
    return image;
}

}  // namespace media_tools
