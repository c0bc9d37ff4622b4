#include "platform/display/Bitmap.h"

#include <cairo.h>

#include <cmath>

#include "platform/core/MemberTable.h"
#include "platform/gfx/CairoPaint.h"
#include "platform/gfx/PixelBuffer.h"

namespace platform {
namespace {

bool nearOne(double v) { return std::abs(std::abs(v) - 1) < 0.001; }

// Rounds the device placement of the image's origin when the snapping mode allows it for
// the current transform.
void snapPlacement(cairo_t* cr, PixelSnapping snapping) {
    if (snapping == PixelSnapping::Never) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0) return;
    if (snapping == PixelSnapping::Auto && !(nearOne(m.xx) && nearOne(m.yy))) return;
    m.x0 = std::round(m.x0);
    m.y0 = std::round(m.y0);
    cairo_set_matrix(cr, &m);
}

}  // namespace

Bitmap::Bitmap(std::shared_ptr<PixelBuffer> bitmapData, PixelSnapping snapping, bool smoothing)
    : bitmapData_(std::move(bitmapData)), pixelSnapping_(snapping), smoothing_(smoothing) {}

void Bitmap::setBitmapData(std::shared_ptr<PixelBuffer> bitmapData) {
    bitmapData_ = std::move(bitmapData);
    touch();
}

void Bitmap::setSmoothing(bool smoothing) {
    smoothing_ = smoothing;
    touch();
}

void Bitmap::setPixelSnapping(PixelSnapping snapping) {
    pixelSnapping_ = snapping;
    touch();
}

void Bitmap::renderContent(cairo_t* cr, double alpha, bool smoothing) const {
    if (!bitmapData_ || bitmapData_->released() || alpha <= 0) return;
    cairo_save(cr);
    snapPlacement(cr, pixelSnapping_);
    paintSurface(cr, bitmapData_->surface(), ColorTransform::alpha(alpha), smoothing_ && smoothing);
    cairo_restore(cr);
}

std::optional<Rect> Bitmap::contentBounds(bool) const {
    if (!bitmapData_ || bitmapData_->released()) return std::nullopt;
    return bitmapData_->rect();
}

bool Bitmap::hitTestContent(Point local) const {
    if (!bitmapData_ || bitmapData_->released()) return false;
    if (!bitmapData_->rect().contains(local)) return false;
    auto x = static_cast<int>(std::floor(local.x));
    auto y = static_cast<int>(std::floor(local.y));
    return (bitmapData_->getPixel32(x, y) >> 24) != 0;
}

const MemberTable& Bitmap::classMembers() {
    using B = Bitmap;
    static const auto table =
        MemberTableOf<B>("Bitmap", &DisplayObject::classMembers())
            .property("smoothing", [](const B& b) { return b.smoothing(); },
                      [](B& b, const Value& v) { b.setSmoothing(v.toBool()); });
    return table;
}

}  // namespace platform
