#pragma once

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Graphics;
class PixelBuffer;
}  // namespace platform

namespace halvern::bitmapui {

class HxComponent;

// Cutting skins into pieces and filling shapes with them, for the stretchable
// backgrounds. A piece is a transparent buffer holding the source pixels as they are,
// alpha included. Cutting the same area of the same, unchanged pixels again hands out the
// piece already cut while someone holds it and it is untouched, so that components skinned
// from one picture do not each keep a copy.
class SkinPieces {
public:
    enum class Mirror { None, LeftRight, TopBottom, Both };

    SkinPieces() = delete;

    static std::shared_ptr<platform::PixelBuffer> cut(const platform::PixelBuffer& source, int x, int y, int w, int h);
    // Skin completion's last steps: the pieces become the component's skin, and a
    // component already given a size is drawn at it. No pieces: nothing happens.
    static void install(HxComponent& component,
                        std::optional<std::vector<std::shared_ptr<platform::PixelBuffer>>> pieces);
    // Makes g show (in place of what it showed) the rectangle (0, 0, w, h) filled with the
    // piece from its top-left corner, mirrored within the piece's own extent, tiled or not;
    // never smoothed, so every pixel is a source pixel. An empty rectangle draws nothing.
    // Fills of one piece at one size share one recorded drawing.
    static void fill(platform::Graphics& g, const std::shared_ptr<platform::PixelBuffer>& piece, double w, double h,
                     Mirror mirror, bool repeat);
};

}  // namespace halvern::bitmapui
