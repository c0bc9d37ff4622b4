#include "toolkit/bitmapui/SkinPieces.h"

#include "platform/display/Graphics.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelBuffer.h"

namespace halvern::bitmapui {

std::shared_ptr<platform::PixelBuffer> SkinPieces::cut(const platform::PixelBuffer& source, int x, int y, int w,
                                                       int h) {
    auto piece = std::make_shared<platform::PixelBuffer>(w, h, true, 0);
    piece->copyPixels(source, {double(x), double(y), double(w), double(h)}, {0, 0});
    return piece;
}

void SkinPieces::fill(platform::Graphics& g, const std::shared_ptr<platform::PixelBuffer>& piece, double w, double h,
                      Mirror mirror, bool repeat) {
    if (!piece || w <= 0 || h <= 0) return;
    const double pw = piece->width(), ph = piece->height();
    platform::Matrix m;
    switch (mirror) {
    case Mirror::None: break;
    case Mirror::LeftRight: m = {-1, 0, 0, 1, pw, 0}; break;
    case Mirror::TopBottom: m = {1, 0, 0, -1, 0, ph}; break;
    case Mirror::Both: m = {-1, 0, 0, -1, pw, ph}; break;
    }
    g.beginBitmapFill(piece, m, repeat, false);
    g.drawRect(0, 0, w, h);
    g.endFill();
}

}  // namespace halvern::bitmapui
