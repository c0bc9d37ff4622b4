#include "toolkit/bitmapui/ScaleBitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Error.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/gfx/CairoPaint.h"
#include "platform/gfx/PixelBuffer.h"

namespace halvern::bitmapui {

using platform::PixelBuffer;
using platform::Rect;

namespace {

bool sameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// One cell of the source in a surface of its own, so that tiling repeats exactly it.
platform::CairoSurfacePtr cutCell(cairo_surface_t* source, int x, int y, int w, int h) {
    platform::CairoSurfacePtr cell(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    const platform::CairoContextPtr cr(cairo_create(cell.get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), source, -x, -y);
    cairo_paint(cr.get());
    return cell;
}

}  // namespace

ScaleBitmap::ScaleBitmap(const std::shared_ptr<PixelBuffer>& image, platform::PixelSnapping snapping,
                         bool smoothing)
    : platform::Bitmap(nullptr, snapping, smoothing) {
    if (!image || image->released()) throw platform::Error("[ScaleBitmap] an image is required");
    original_ = image->clone();
    // The view shows a buffer of its own: dispose releases it, and the image given may be
    // the atlas's, which must outlive this view.
    platform::Bitmap::setBitmapData(image->clone());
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
    if (original_) original_->release();
    original_ = image->clone();
    if (grid_ && !fits(*grid_)) grid_.reset();
    setScaleX(1);
    setScaleY(1);
    if (grid_) resizeBitmap(original_->width(), original_->height());
    else platform::Bitmap::setBitmapData(original_->clone());
}

void ScaleBitmap::resizeBitmap(double w, double h) {
    const int iw = static_cast<int>(std::lround(std::max(w, original_->width() - grid_->width)));
    const int ih = static_cast<int>(std::lround(std::max(h, original_->height() - grid_->height)));
    if (const auto& old = bitmapData()) old->release();
    if (iw < 1 || ih < 1) {  // a grid spanning the whole image, sized to nothing
        platform::Bitmap::setBitmapData(nullptr);
        return;
    }
    platform::Bitmap::setBitmapData(render(*original_, *grid_, iw, ih));
}

std::shared_ptr<PixelBuffer> ScaleBitmap::render(const PixelBuffer& source, const Rect& grid, int w, int h) {
    const int W = source.width(), H = source.height();
    const int left = static_cast<int>(std::lround(grid.x)), top = static_cast<int>(std::lround(grid.y));
    const int right = static_cast<int>(std::lround(grid.right())), bottom = static_cast<int>(std::lround(grid.bottom()));
    const int sx[4] = {0, left, right, W}, sy[4] = {0, top, bottom, H};
    const int tx[4] = {0, left, w - (W - right), w}, ty[4] = {0, top, h - (H - bottom), h};

    auto out = std::make_shared<PixelBuffer>(w, h, true, 0);
    cairo_surface_flush(source.surface());
    const platform::CairoContextPtr cr(cairo_create(out->surface()));
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            const int cw = sx[c + 1] - sx[c], ch = sy[r + 1] - sy[r];
            const int tw = tx[c + 1] - tx[c], th = ty[r + 1] - ty[r];
            if (cw <= 0 || ch <= 0 || tw <= 0 || th <= 0) continue;  // an empty cell draws nothing
            const auto cell = cutCell(source.surface(), sx[c], sy[r], cw, ch);
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell.get());
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
            cairo_matrix_t m;
            cairo_matrix_init_translate(&m, -tx[c], -ty[r]);
            cairo_pattern_set_matrix(pattern, &m);
            cairo_set_source(cr.get(), pattern);
            cairo_rectangle(cr.get(), tx[c], ty[r], tw, th);
            cairo_fill(cr.get());
            cairo_pattern_destroy(pattern);
        }
    }
    cairo_surface_flush(out->surface());
    out->markDirty();
    return out;
}

void ScaleBitmap::dispose() {
    if (original_) original_->release();
    original_.reset();
    if (const auto& shown = bitmapData()) shown->release();
    platform::Bitmap::setBitmapData(nullptr);
    grid_.reset();
    if (parent()) parent()->removeChild(*this);
}

}  // namespace halvern::bitmapui
