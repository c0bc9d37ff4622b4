#include "AtlasPainter.h"

#include <cstdint>
#include <functional>
#include <string>

#include "platform/display/Shape.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlElement.h"

namespace hx_layout {

struct AtlasPainter::Piece {
    std::string path;
    int type;
    double x, y, w, h;
    std::uint32_t hue;  // a colour of its own, from the path
};

namespace {

std::uint32_t colourOf(const std::string& path) {
    const std::size_t h = std::hash<std::string>{}(path);
    // Mid-range channels, so that borders and highlights stay visible.
    const auto channel = [&](int shift) { return static_cast<std::uint32_t>(0x40 + ((h >> shift) & 0x7F)); };
    return (channel(0) << 16) | (channel(8) << 8) | channel(16);
}

std::uint32_t shade(std::uint32_t rgb, double factor) {
    const auto scale = [&](int shift) {
        const double v = static_cast<double>((rgb >> shift) & 0xFF) * factor;
        return static_cast<std::uint32_t>(v > 255 ? 255 : v) << shift;
    };
    return scale(16) | scale(8) | scale(0);
}

// Drawing that reaches past the piece (the part a mirror supplies) is cut at its edges.
void drawShape(platform::PixelBuffer& atlas, const platform::Shape& shape, double x, double y, double w = 0,
               double h = 0) {
    const platform::Rect clip{x, y, w, h};
    atlas.draw(shape, platform::Matrix::translation(x, y), {}, true, w > 0 ? &clip : nullptr);
}

}  // namespace

std::shared_ptr<platform::PixelBuffer> AtlasPainter::paint(const platform::XmlElement& description) {
    const int width = description.int32Attribute("width");
    const int height = description.int32Attribute("height");
    auto atlas = std::make_shared<platform::PixelBuffer>(width > 0 ? width : 512, height > 0 ? height : 512, true, 0);
    for (const auto& res : description.children("res")) {
        const std::string path = res.attribute("path");
        paintPiece(*atlas, {path, res.int32Attribute("type"), res.numberAttribute("posx"), res.numberAttribute("posy"),
                            static_cast<double>(res.int32Attribute("w")), static_cast<double>(res.int32Attribute("h")),
                            colourOf(path)});
    }
    return atlas;
}

void AtlasPainter::paintPiece(platform::PixelBuffer& atlas, const Piece& piece) {
    if (piece.w <= 0 || piece.h <= 0) return;
    switch (piece.type) {
    case 1: panel(atlas, piece, piece.hue, 14); break;
    case 3: quarterFrame(atlas, piece); break;
    case 5: barEnd(atlas, piece, false); break;
    case 8: barEnd(atlas, piece, true); break;
    case 4: buttonFrames(atlas, piece); break;
    case 26: bar(atlas, piece); break;
    default:
        if (piece.w >= 100 && piece.h >= 100) tile(atlas, piece);
        else icon(atlas, piece);
    }
}

void AtlasPainter::panel(platform::PixelBuffer& atlas, const Piece& piece, std::uint32_t fill, double radius) {
    platform::Shape shape;
    auto& g = shape.graphics();
    g.lineStyle(2, shade(fill, 0.5));
    g.beginFill(fill, 0.92);
    g.drawRoundRect(1, 1, piece.w - 2, piece.h - 2, radius * 2, radius * 2);
    g.endFill();
    g.lineStyle();
    g.beginFill(0xFFFFFF, 0.25);  // a highlight along the top edge, inside the top border
    g.drawRoundRect(4, 4, piece.w - 8, piece.h / 8, radius, radius);
    g.endFill();
    drawShape(atlas, shape, piece.x, piece.y);
}

// Four states of equal width: default, over, down, disabled.
void AtlasPainter::buttonFrames(platform::PixelBuffer& atlas, const Piece& piece) {
    const double frame = piece.w / 4;
    const std::uint32_t states[] = {piece.hue, shade(piece.hue, 1.35), shade(piece.hue, 0.7), 0x8C8C8C};
    for (int i = 0; i < 4; ++i) {
        platform::Shape shape;
        auto& g = shape.graphics();
        g.lineStyle(2, shade(states[i], 0.5));
        g.beginFill(states[i]);
        g.drawRoundRect(1, 1, frame - 2, piece.h - 2, 12, 12);
        g.endFill();
        drawShape(atlas, shape, piece.x + frame * i, piece.y);
    }
}

void AtlasPainter::icon(platform::PixelBuffer& atlas, const Piece& piece) {
    platform::Shape shape;
    auto& g = shape.graphics();
    const double r = (piece.w < piece.h ? piece.w : piece.h) / 2;
    g.lineStyle(3, 0xFFFFFF);
    g.beginFill(piece.hue);
    g.drawCircle(piece.w / 2, piece.h / 2, r - 2);
    g.endFill();
    g.lineStyle();
    g.beginFill(0xFFFFFF, 0.8);
    g.drawCircle(piece.w / 2, piece.h / 2, r / 3);
    g.endFill();
    drawShape(atlas, shape, piece.x, piece.y);
}

// A calm checked tile that repeats seamlessly.
void AtlasPainter::tile(platform::PixelBuffer& atlas, const Piece& piece) {
    platform::Shape shape;
    auto& g = shape.graphics();
    g.beginFill(0xEEF2F6);
    g.drawRect(0, 0, piece.w, piece.h);
    g.endFill();
    g.beginFill(0xE1E8EF);
    g.drawRect(0, 0, piece.w / 2, piece.h / 2);
    g.drawRect(piece.w / 2, piece.h / 2, piece.w / 2, piece.h / 2);
    g.endFill();
    drawShape(atlas, shape, piece.x, piece.y);
}

void AtlasPainter::bar(platform::PixelBuffer& atlas, const Piece& piece) {
    platform::Shape shape;
    auto& g = shape.graphics();
    g.lineStyle(1, shade(piece.hue, 0.5));
    g.beginFill(piece.hue);
    g.drawRoundRect(0.5, 0.5, piece.w - 1, piece.h - 1, piece.h, piece.h);
    g.endFill();
    g.lineStyle();
    g.beginFill(0xFFFFFF, 0.85);  // an arrow at the end: the bar is not mirrored
    g.moveTo(piece.w - 11, piece.h * 0.3);
    g.lineTo(piece.w - 4, piece.h * 0.5);
    g.lineTo(piece.w - 11, piece.h * 0.7);
    g.endFill();
    drawShape(atlas, shape, piece.x, piece.y);
}

// The top-left quarter of a frame: the rounded corner, the top and left borders, and the
// plain centre, which the box mirrors into a whole frame.
void AtlasPainter::quarterFrame(platform::PixelBuffer& atlas, const Piece& piece) {
    const std::uint32_t fill = shade(piece.hue, 1.3);
    platform::Shape shape;
    auto& g = shape.graphics();
    g.lineStyle(3, shade(fill, 0.45));
    g.beginFill(fill, 0.95);
    g.drawRoundRect(1.5, 1.5, piece.w * 2, piece.h * 2, 28, 28);
    g.endFill();
    g.lineStyle(2, 0xFFFFFF, 0.6);  // an inner line along the two borders
    g.moveTo(8, piece.h);
    g.lineTo(8, 18);
    g.curveTo(8, 8, 18, 8);
    g.lineTo(piece.w, 8);
    g.lineStyle();
    g.beginFill(shade(fill, 0.6));  // a stud in the corner, so that each mirrored corner shows
    g.drawCircle(5.5, 5.5, 2.5);
    g.endFill();
    drawShape(atlas, shape, piece.x, piece.y, piece.w, piece.h);
}

// One rounded end of a bar and a plain middle, which a mirrored loop repeats and reflects;
// a dot near the end shows the reflection.
void AtlasPainter::barEnd(platform::PixelBuffer& atlas, const Piece& piece, bool vertical) {
    platform::Shape shape;
    auto& g = shape.graphics();
    const double across = vertical ? piece.w : piece.h;
    g.lineStyle(1, shade(piece.hue, 0.5));
    g.beginFill(piece.hue);
    if (vertical) g.drawRoundRect(0.5, 0.5, piece.w - 1, piece.h * 2, across, across);
    else g.drawRoundRect(0.5, 0.5, piece.w * 2, piece.h - 1, across, across);
    g.endFill();
    g.lineStyle();
    g.beginFill(0xFFFFFF, 0.3);  // a highlight along the top (or left) side
    if (vertical) g.drawRect(across * 0.2, across * 0.5, across * 0.2, piece.h);
    else g.drawRect(across * 0.5, across * 0.2, piece.w, across * 0.2);
    g.endFill();
    g.beginFill(0xFFFFFF, 0.9);
    g.drawCircle(across * 0.55, across * 0.55, across * 0.18);
    g.endFill();
    drawShape(atlas, shape, piece.x, piece.y, piece.w, piece.h);
}

}  // namespace hx_layout
