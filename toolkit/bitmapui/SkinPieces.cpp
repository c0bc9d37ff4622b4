#include "toolkit/bitmapui/SkinPieces.h"

#include <bit>
#include <cstdint>

#include "platform/display/Graphics.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/SkinCache.h"

namespace halvern::bitmapui {

namespace {

// Pieces by the exact pixels they were cut from (source id and version) and the area.
BufferCache<6>& pieceCache() {
    static BufferCache<6> cache;
    return cache;
}

// A recorded drawing never changes once handed out.
struct Unchanging {
    std::uint64_t operator()(const platform::Graphics::Recording&) const { return 0; }
};

// The drawings of pieces filling a size, by the piece's exact pixels, the size, the mirror
// and the repeat: boxes and bars of one skin and size record their drawings once.
using FillDrawings = SkinCache<const platform::Graphics::Recording, 6, Unchanging>;

FillDrawings& fillDrawings() {
    static FillDrawings cache;
    return cache;
}

}  // namespace

std::shared_ptr<platform::PixelBuffer> SkinPieces::cut(const platform::PixelBuffer& source, int x, int y, int w,
                                                       int h) {
    const BufferCache<6>::Key key{std::int64_t(source.id()), std::int64_t(source.version()), x, y, w, h};
    if (auto shared = pieceCache().find(key)) return shared;
    auto piece = std::make_shared<platform::PixelBuffer>(w, h, true, 0);
    piece->copyPixels(source, {double(x), double(y), double(w), double(h)}, {0, 0});
    pieceCache().keep(key, piece);
    return piece;
}

void SkinPieces::install(HxComponent& component,
                         std::optional<std::vector<std::shared_ptr<platform::PixelBuffer>>> pieces) {
    if (!pieces) return;
    // The pieces go in before the size is applied, so that the drawing finds them. An engaged but
    // empty list is still passed to setup; only nullopt is skipped. Fractional sizes are cut down,
    // 120.7 to 120.
    component.setup(std::move(*pieces));
    if (component.width() > 0 && component.height() > 0)
        component.setSize(static_cast<std::uint32_t>(component.width()), static_cast<std::uint32_t>(component.height()));
}

void SkinPieces::fill(platform::Graphics& g, const std::shared_ptr<platform::PixelBuffer>& piece, double w, double h,
                      Mirror mirror, bool repeat) {
    if (!piece || w <= 0 || h <= 0) {
        g.clear();
        return;
    }
    const FillDrawings::Key key{std::int64_t(piece->id()), std::int64_t(piece->version()),
                                std::bit_cast<std::int64_t>(w), std::bit_cast<std::int64_t>(h),
                                static_cast<std::int64_t>(mirror), repeat};
    if (auto shared = fillDrawings().find(key)) {
        g.setDrawing(std::move(shared));
        return;
    }
    const double pw = piece->width(), ph = piece->height();
    platform::Matrix m;
    switch (mirror) {
    case Mirror::None: break;
    case Mirror::LeftRight: m = {-1, 0, 0, 1, pw, 0}; break;
    case Mirror::TopBottom: m = {1, 0, 0, -1, 0, ph}; break;
    case Mirror::Both: m = {-1, 0, 0, -1, pw, ph}; break;
    }
    platform::Graphics drawn;
    drawn.beginBitmapFill(piece, m, repeat, false);
    drawn.drawRect(0, 0, w, h);
    drawn.endFill();
    auto recorded = drawn.drawing();
    fillDrawings().keep(key, recorded);
    g.setDrawing(std::move(recorded));
}

}  // namespace halvern::bitmapui
