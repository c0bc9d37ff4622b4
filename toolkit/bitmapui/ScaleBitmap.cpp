#include "toolkit/bitmapui/ScaleBitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/Error.h"
#include "platform/display/DisplayContainer.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/SkinCache.h"
#include "toolkit/bitmapui/SkinPieces.h"

namespace halvern::bitmapui {

using platform::PixelBuffer;
using platform::Rect;

namespace {

bool sameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Fills one target span of a row with a source span repeated from its start: the
// pixels are copied as they are (the rendering is neither scaled nor smoothed).
void tileSpan(std::uint32_t* target, int targetWidth, const std::uint32_t* source, int sourceWidth) {
    for (int done = 0; done < targetWidth;) {
        const int n = std::min(sourceWidth, targetWidth - done);
        std::memcpy(target + done, source, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
        done += n;
    }
}

}  // namespace

ScaleBitmap::ScaleBitmap(const std::shared_ptr<PixelBuffer>& image, platform::PixelSnapping snapping,
                         bool smoothing)
    : platform::Bitmap(nullptr, snapping, smoothing) {
    if (!image || image->released()) throw platform::Error("[ScaleBitmap] an image is required");
    original_ = sourceCopy(*image);
    // The view shows the image itself until it renders a buffer of its own. The image may
    // be the atlas's, which must outlive this view, so it is never released here.
    given_ = image.get();
    platform::Bitmap::setBitmapData(image);
}

// Views of one unchanged picture (an atlas entry) share one copy of it, cut again for
// whoever writes into theirs.
std::shared_ptr<PixelBuffer> ScaleBitmap::sourceCopy(const PixelBuffer& image) {
    return image.transparent() ? SkinPieces::cut(image, 0, 0, image.width(), image.height()) : image.clone();
}

// Releases the source only where no other view shares it.
void ScaleBitmap::dropSource() {
    if (original_ && original_.use_count() == 1) original_->release();
    original_.reset();
}

// A rendering shared with other views is theirs too.
void ScaleBitmap::releaseShown() {
    const auto& shown = bitmapData();
    if (shown && shown.get() != given_ && shown.use_count() == 1) shown->release();
    given_ = nullptr;
}

bool ScaleBitmap::fits(const Rect& grid) const {
    return grid.right() <= original_->width() && grid.bottom() <= original_->height();
}

void ScaleBitmap::setScale9Grid(const std::optional<Rect>& grid) {
    if (!grid_ && !grid) return;
    if (grid_ && grid && sameRect(*grid_, *grid)) return;
    if (!original_) return;  // disposed
    if (!grid) {
        const double w = width(), h = height();
        grid_.reset();
        given_ = nullptr;
        platform::Bitmap::setBitmapData(original_->clone());
        setScaleX(1);
        setScaleY(1);
        setSize(w, h);
        return;
    }
    if (!fits(*grid)) throw platform::Error("#001 - The _scale9Grid does not match the original PixelBuffer");
    const double w = width(), h = height();
    grid_ = *grid;
    setScaleX(1);
    setScaleY(1);
    resizeBitmap(w, h);
}

void ScaleBitmap::setSize(double w, double h) {
    if (!original_) return;
    if (!grid_) {
        const auto& shown = bitmapData();
        if (!shown || shown->released()) return;
        setScaleX(w / shown->width());
        setScaleY(h / shown->height());
        return;
    }
    w = std::max(w, original_->width() - grid_->width);
    h = std::max(h, original_->height() - grid_->height);
    resizeBitmap(w, h);
}

void ScaleBitmap::setWidth(double w) {
    if (w != width()) setSize(w, height());
}

void ScaleBitmap::setHeight(double h) {
    if (h != height()) setSize(width(), h);
}

void ScaleBitmap::setBitmapData(const std::shared_ptr<PixelBuffer>& image) {
    if (!image || image->released()) return;
    dropSource();
    original_ = sourceCopy(*image);
    rendered_.reset();
    if (grid_ && !fits(*grid_)) grid_.reset();
    setScaleX(1);
    setScaleY(1);
    if (grid_) resizeBitmap(original_->width(), original_->height());
    else {
        given_ = nullptr;
        platform::Bitmap::setBitmapData(original_->clone());
    }
}

void ScaleBitmap::resizeBitmap(double w, double h) {
    const int iw = static_cast<int>(std::lround(std::max(w, original_->width() - grid_->width)));
    const int ih = static_cast<int>(std::lround(std::max(h, original_->height() - grid_->height)));
    if (showsRendering(iw, ih)) return;  // the same size through the same grid: nothing to redo
    releaseShown();
    rendered_.reset();
    if (iw < 1 || ih < 1) {  // a grid spanning the whole image, sized to nothing
        platform::Bitmap::setBitmapData(nullptr);
        return;
    }
    platform::Bitmap::setBitmapData(sharedRendering(original_, *grid_, iw, ih));
    rendered_ = Rendering{original_.get(), original_->version(), *grid_, bitmapData()->version()};
}

// Whether the shown buffer is still the rendering of the current source and grid at w x h,
// untouched since.
bool ScaleBitmap::showsRendering(int w, int h) const {
    const auto& shown = bitmapData();
    if (!rendered_ || !shown || shown->released() || !grid_) return false;
    return rendered_->source == original_.get() && rendered_->sourceVersion == original_->version() &&
           sameRect(rendered_->grid, *grid_) && rendered_->shownVersion == shown->version() && shown->width() == w &&
           shown->height() == h;
}

namespace {

// The nine cells' edges in the source (sx, sy) and in a target of w x h (tx, ty).
struct Cells {
    int sx[4], sy[4], tx[4], ty[4];

    Cells(const PixelBuffer& source, const Rect& grid, int w, int h) {
        const int W = source.width(), H = source.height();
        const int left = static_cast<int>(std::lround(grid.x)), top = static_cast<int>(std::lround(grid.y));
        const int right = static_cast<int>(std::lround(grid.right())), bottom = static_cast<int>(std::lround(grid.bottom()));
        edges(sx, left, right, W);
        edges(tx, left, w - (W - right), w);
        edges(sy, top, bottom, H);
        edges(ty, top, h - (H - bottom), h);
    }
    static void edges(int (&e)[4], int first, int second, int end) {
        e[0] = 0;
        e[1] = first;
        e[2] = second;
        e[3] = end;
    }

    // Every target cell of some width and height repeats a source cell of some pixels;
    // otherwise some of the target stays transparent.
    bool coverTarget() const {
        for (int i = 0; i < 3; ++i) {
            if (tx[i + 1] > tx[i] && sx[i + 1] <= sx[i]) return false;
            if (ty[i + 1] > ty[i] && sy[i + 1] <= sy[i]) return false;
        }
        return true;
    }
};

// Each cell of the target repeats its source cell from the cell's top-left corner, so a
// target row shows source row sy + (y - ty) modulo the cell's height.
void paintCells(const PixelBuffer& source, const Cells& cells, PixelBuffer& out) {
    const int w = out.width(), h = out.height();
    cairo_surface_t* from = source.surface();
    cairo_surface_t* to = out.surface();
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    const auto* fromData = cairo_image_surface_get_data(from);
    auto* toData = cairo_image_surface_get_data(to);
    const int fromStride = cairo_image_surface_get_stride(from), toStride = cairo_image_surface_get_stride(to);
    const auto& [sx, sy, tx, ty] = cells;
    for (int r = 0; r < 3; ++r) {
        const int ch = sy[r + 1] - sy[r];
        if (ch <= 0) continue;  // an empty cell draws nothing
        for (int y = std::max(ty[r], 0); y < std::min(ty[r + 1], h); ++y) {
            const int fromY = sy[r] + (y - ty[r]) % ch;
            const auto* fromRow = reinterpret_cast<const std::uint32_t*>(fromData + std::ptrdiff_t(fromY) * fromStride);
            auto* toRow = reinterpret_cast<std::uint32_t*>(toData + std::ptrdiff_t(y) * toStride);
            for (int c = 0; c < 3; ++c) {
                const int cw = sx[c + 1] - sx[c];
                const int x0 = std::max(tx[c], 0), x1 = std::min(tx[c + 1], w);
                if (cw <= 0 || x1 <= x0) continue;
                // A span clipped on the left starts within its first repeat.
                const int phase = (x0 - tx[c]) % cw;
                const int head = std::min(cw - phase, x1 - x0);
                std::memcpy(toRow + x0, fromRow + sx[c] + phase, static_cast<std::size_t>(head) * sizeof(std::uint32_t));
                tileSpan(toRow + x0 + head, x1 - x0 - head, fromRow + sx[c], cw);
            }
        }
    }
    cairo_surface_mark_dirty(to);
}

// Renderings by the exact source pixels, the grid's cells and the size.
BufferCache<8>& renderings() {
    static BufferCache<8> cache;
    return cache;
}

}  // namespace

// Views of one source through one grid at one size share a rendering, painted when it is
// first shown (or read).
std::shared_ptr<PixelBuffer> ScaleBitmap::sharedRendering(const std::shared_ptr<PixelBuffer>& source, const Rect& grid,
                                                          int w, int h) {
    const Cells cells(*source, grid, w, h);
    const BufferCache<8>::Key key{std::int64_t(source->id()), std::int64_t(source->version()), cells.sx[1], cells.sx[2],
                                cells.sy[1], cells.sy[2], w, h};
    if (auto shared = renderings().find(key)) return shared;
    auto rendering = PixelBuffer::paintedOnFirstUse(w, h, true, cells.coverTarget(),
                                                    [source, cells](PixelBuffer& out) { paintCells(*source, cells, out); });
    renderings().keep(key, rendering);
    return rendering;
}

void ScaleBitmap::dispose() {
    dropSource();
    rendered_.reset();
    releaseShown();
    platform::Bitmap::setBitmapData(nullptr);
    grid_.reset();
    if (parent()) parent()->removeChild(*this);
}

}  // namespace halvern::bitmapui
