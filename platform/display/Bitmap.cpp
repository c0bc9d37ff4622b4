/*
 * Shows a shared pixel buffer as a display object and has the stage redraw it when the buffer or a
 * display setting changes. A setter calls touch() before it stores the new value, so that the old
 * look is what gets measured. show() ties together buffer, watch and remembered size; later writes
 * arrive at Watch::pixelsChanged(), which renews damage and size. Rendering, bounds and hit tests
 * treat a missing or released buffer as nothing there.
 */
#include "platform/display/Bitmap.h"

#include <cairo.h>

#include <cmath>

#include "platform/core/MemberTable.h"
#include "platform/display/Stage.h"
#include "platform/gfx/CairoPaint.h"
#include "platform/gfx/PixelBuffer.h"

namespace platform {
namespace {

// Mirrored scales count as well: -1.0005 passes, 1.002 does not.
bool nearOne(double v) { return std::abs(std::abs(v) - 1) < 0.001; }

// Rounds the device placement of the image's origin when the snapping mode allows it for
// the current transform.
void snapPlacement(cairo_t* cr, PixelSnapping snapping) {
    if (snapping == PixelSnapping::Never) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // A turn or skew ends it here, even a quarter turn under Always.
    if (m.xy != 0 || m.yx != 0) return;
    if (snapping == PixelSnapping::Auto && !(nearOne(m.xx) && nearOne(m.yy))) return;
    m.x0 = std::round(m.x0);
    m.y0 = std::round(m.y0);
    cairo_set_matrix(cr, &m);
}

}  // namespace

Bitmap::Bitmap(std::shared_ptr<PixelBuffer> bitmapData, PixelSnapping snapping, bool smoothing)
    : pixelSnapping_(snapping), smoothing_(smoothing) {
    show(std::move(bitmapData));
}

Bitmap::~Bitmap() = default;

void Bitmap::setBitmapData(std::shared_ptr<PixelBuffer> bitmapData) {
    if (bitmapData == bitmapData_) return;
    touch();
    show(std::move(bitmapData));
}

void Bitmap::show(std::shared_ptr<PixelBuffer> bitmapData) {
    // The old watch was made from a raw pointer, so it ends before the assignment can free that
    // buffer.
    watch_.reset();
    bitmapData_ = std::move(bitmapData);
    watch_ = PixelWatch(bitmapData_.get(), watcher_);
    rememberSize();
}

void Bitmap::setSmoothing(bool smoothing) {
    if (smoothing == smoothing_) return;
    touch();
    smoothing_ = smoothing;
}

void Bitmap::setPixelSnapping(PixelSnapping snapping) {
    if (snapping == pixelSnapping_) return;
    touch();
    pixelSnapping_ = snapping;
}

void Bitmap::rememberSize() {
    seenWidth_ = bitmapData_ ? bitmapData_->width() : 0;
    seenHeight_ = bitmapData_ ? bitmapData_->height() : 0;
}

void Bitmap::Watch::pixelsChanged(PixelBuffer& buffer) {
    if (&buffer != bitmap.bitmapData_.get()) return;
    // A buffer released under the bitmap no longer covers what was drawn.
    if (Stage* stage = bitmap.stage(); stage && (buffer.width() != bitmap.seenWidth_ || buffer.height() != bitmap.seenHeight_))
        stage->damageArea(bitmap, {0, 0, double(bitmap.seenWidth_), double(bitmap.seenHeight_)});
    // The remembered size is renewed last: a released 100 by 50 buffer must first have its old
    // area 0,0,100,50 damaged above.
    bitmap.touch();
    bitmap.rememberSize();
}

void Bitmap::renderContent(cairo_t* cr, double alpha, bool smoothing) const {
    if (!bitmapData_ || bitmapData_->released() || alpha <= 0) return;
    cairo_save(cr);
    snapPlacement(cr, pixelSnapping_);
    // Smooths only when both this bitmap and the caller ask for it.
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
    // The top byte is the alpha: 0x80FF0000 gives 0x80, a hit, and 0x00FFFFFF gives 0, a miss.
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
