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

void drawShape(platform::PixelBuffer& atlas, const platform::Shape& shape, double x, double y) {
    atlas.draw(shape, platform::Matrix::translation(x, y), {}, true);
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
    case 3: panel(atlas, piece, shade(piece.hue, 1.3), 8); break;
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
    g.beginFill(0xFFFFFF, 0.25);  // a highlight along the top edge
    g.drawRoundRect(4, 4, piece.w - 8, piece.h / 4, radius, radius);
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
    drawShape(atlas, shape, piece.x, piece.y);
}

}  // namespace hx_layout
