#pragma once

#include <memory>

namespace platform {
class Graphics;
class PixelBuffer;
}  // namespace platform

namespace halvern::bitmapui {

// Cutting skins into pieces and filling shapes with them, for the stretchable
// backgrounds. A piece is a new transparent buffer holding the source pixels as they are,
// alpha included.
class SkinPieces {
public:
    enum class Mirror { None, LeftRight, TopBottom, Both };

    SkinPieces() = delete;

    static std::shared_ptr<platform::PixelBuffer> cut(const platform::PixelBuffer& source, int x, int y, int w, int h);
    // Fills the rectangle (0, 0, w, h) with the piece from its top-left corner, mirrored
    // within the piece's own extent, tiled or not; never smoothed, so every pixel is a
    // source pixel. An empty rectangle draws nothing.
    static void fill(platform::Graphics& g, const std::shared_ptr<platform::PixelBuffer>& piece, double w, double h,
                     Mirror mirror, bool repeat);
};

}  // namespace halvern::bitmapui
