#pragma once

#include <cstdint>
#include <memory>

namespace platform {
class PixelBuffer;
class XmlElement;
}  // namespace platform

namespace hx_layout {

// Paints the picture of an example atlas from its description: every res rectangle gets
// a drawing of the kind its type code names (a framed panel for windows, the top-left
// quarter of a frame for mirror boxes, four button states side by side, an icon or a tile
// for bitmaps, a bar for loops and one end of a bar for mirrored loops), so the example
// atlas needs no binary file in the repository.
class AtlasPainter {
public:
    // The atlas image, of the root's width and height, transparent where no res lies.
    static std::shared_ptr<platform::PixelBuffer> paint(const platform::XmlElement& description);

private:
    struct Piece;
    static void paintPiece(platform::PixelBuffer& atlas, const Piece& piece);
    static void panel(platform::PixelBuffer& atlas, const Piece& piece, std::uint32_t fill, double radius);
    static void buttonFrames(platform::PixelBuffer& atlas, const Piece& piece);
    static void icon(platform::PixelBuffer& atlas, const Piece& piece);
    static void tile(platform::PixelBuffer& atlas, const Piece& piece);
    static void bar(platform::PixelBuffer& atlas, const Piece& piece);
    static void quarterFrame(platform::PixelBuffer& atlas, const Piece& piece);
    static void barEnd(platform::PixelBuffer& atlas, const Piece& piece, bool vertical);
};

}  // namespace hx_layout
