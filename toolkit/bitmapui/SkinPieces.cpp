/*
 * Cuts rectangular pieces out of skin pictures, hands them to components and paints areas with
 * them. Each cut first asks a process-wide cache keyed by source pixels and area, and copies
 * pixels only on a miss. The cache holds weak references, so a piece lives only as long as
 * something outside it does.
 */
#include "toolkit/bitmapui/SkinPieces.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/display/Graphics.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/HxComponent.h"

namespace halvern::bitmapui {

namespace {

// Where a piece came from: the exact pixels of a source (its id and version) and the area.
struct PieceKey {
    std::uint64_t source, sourceVersion;
    int x, y, w, h;
    bool operator==(const PieceKey&) const = default;
};

// Folds the fields in one after another, so order counts: x=1, y=2 and x=2, y=1 normally hash
// apart. A collision costs only time, since equality compares every field.
struct PieceKeyHash {
    std::size_t operator()(const PieceKey& k) const {
        std::size_t seed = std::hash<std::uint64_t>{}(k.source);
        for (const std::uint64_t part : {k.sourceVersion, std::uint64_t(k.x), std::uint64_t(k.y), std::uint64_t(k.w),
                                         std::uint64_t(k.h)})
            seed ^= std::hash<std::uint64_t>{}(part) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
        return seed;
    }
};

struct CutPiece {
    std::weak_ptr<platform::PixelBuffer> piece;
    std::uint64_t version;  // the piece's own, when it was cut
};

// Pieces still held by some component. Components skinned from one picture (an atlas
// entry) share its pieces instead of each copying them; a piece written or released since
// it was cut is not handed out again.
class PieceCache {
public:
    // A stale entry counts as a miss and stays in the map; the cut that follows overwrites it
    // under the same key.
    std::shared_ptr<platform::PixelBuffer> find(const PieceKey& key) const {
        const auto at = pieces_.find(key);
        if (at == pieces_.end()) return nullptr;
        auto piece = at->second.piece.lock();
        if (!piece || piece->released() || piece->version() != at->second.version) return nullptr;
        return piece;
    }

    void keep(const PieceKey& key, const std::shared_ptr<platform::PixelBuffer>& piece) {
        // Dead entries are swept only when the map reaches the threshold, which then becomes twice
        // the survivors but at least 256: 200 left gives 400, 100 left gives 256. This spreads the
        // cost of the full scan over many inserts.
        if (pieces_.size() >= sweepAt_) {
            std::erase_if(pieces_, [](const auto& entry) { return entry.second.piece.expired(); });
            sweepAt_ = std::max<std::size_t>(kFirstSweep, 2 * pieces_.size());
        }
        pieces_[key] = CutPiece{piece, piece->version()};
    }

private:
    static constexpr std::size_t kFirstSweep = 256;
    std::unordered_map<PieceKey, CutPiece, PieceKeyHash> pieces_;
    std::size_t sweepAt_ = kFirstSweep;
};

PieceCache& pieceCache() {
    static PieceCache cache;
    return cache;
}

}  // namespace

std::shared_ptr<platform::PixelBuffer> SkinPieces::cut(const platform::PixelBuffer& source, int x, int y, int w,
                                                       int h) {
    const PieceKey key{source.id(), source.version(), x, y, w, h};
    if (auto shared = pieceCache().find(key)) return shared;
    auto piece = std::make_shared<platform::PixelBuffer>(w, h, true, 0);
    piece->copyPixels(source, {double(x), double(y), double(w), double(h)}, {0, 0});
    // Kept after the copy, so that the recorded version is that of the filled piece and the copy
    // itself does not count as a later write.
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
    if (!piece || w <= 0 || h <= 0) return;
    const double pw = piece->width(), ph = piece->height();
    platform::Matrix m;
    // Negating an axis would move the piece to the negative side of the origin, so it is shifted
    // back by its own extent: with pw = 10, x = 0 maps to 10 and x = 10 to 0.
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
