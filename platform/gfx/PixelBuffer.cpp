/*
 * Keeps a picture as premultiplied 32-bit pixels in a cairo ARGB32 surface and reads, fills,
 * copies and draws on them. Colours come in and go out unpremultiplied and are converted at each
 * access. Direct writes to memory are preceded by a flush and reported to cairo by marking the
 * area dirty. An opaque buffer has the same pixel format, so its writes set alpha back to 255. The
 * surface may be made late by a stored painter, so operations call prepare() before they look at
 * surface_.
 */
#include "platform/gfx/PixelBuffer.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Error.h"
#include "platform/gfx/CairoPaint.h"
#include "platform/gfx/PixelRect.h"
#include "platform/gfx/PixelWatchers.h"
#include "platform/gfx/PremultipliedColor.h"

namespace platform {

namespace {

// ORed into a pixel it sets alpha to 255 and leaves the colour: 0x00123456 becomes 0xFF123456.
constexpr std::uint32_t kOpaque = 0xFF000000;

// The stride counts bytes, so it is added before the cast to pixels. y is not checked, and the
// pointer lasts only as long as the surface.
std::uint32_t* rowOf(cairo_surface_t* surface, int y) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    return reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * cairo_image_surface_get_stride(surface));
}

// Whether the area's pixels lie in one run of memory, so that they copy in one go.
bool isWholeRows(const PixelBuffer& buffer, const PixelRect& area) {
    // With a stride of exactly four bytes a pixel there is no padding, so each row starts where
    // the one before ends.
    return area.x == 0 && area.width == buffer.width() &&
           cairo_image_surface_get_stride(buffer.surface()) == buffer.width() * 4;
}

// Ids start at 1, and the atomic increment keeps them distinct even when threads create buffers at
// the same time.
std::uint64_t nextId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// The constructors call this before they allocate: no destructor runs for a constructor that
// throws, so a surface made earlier would leak.
void checkSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > PixelBuffer::kMaxSide || height > PixelBuffer::kMaxSide) {
        throw Error("PixelBuffer: invalid size " + std::to_string(width) + " x " + std::to_string(height));
    }
}

// cairo reports a failed creation by returning a surface in an error state, not null, so the
// status has to be tested.
void checkAllocated(cairo_surface_t* surface, int width, int height) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw Error("PixelBuffer: cannot allocate " + std::to_string(width) + " x " + std::to_string(height));
    }
}

// Only its address matters: it is the key under which a surface keeps its malloc'd block.
const cairo_user_data_key_t kOwnPixels{};

}  // namespace

// cairo clears the surfaces it allocates; uncleared pixels come from malloc instead, and
// the surface frees them when it goes.
cairo_surface_t* PixelBuffer::allocate(int width, int height, bool cleared) {
    if (cleared) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        checkAllocated(surface, width, height);
        return surface;
    }
    // cairo dictates the stride, because it refuses caller-supplied memory whose rows are not
    // aligned as it expects.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    auto* pixels = static_cast<unsigned char*>(std::malloc(std::size_t(stride) * std::size_t(height)));
    if (pixels == nullptr) {
        throw Error("PixelBuffer: cannot allocate " + std::to_string(width) + " x " + std::to_string(height));
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    // The surface owns the block only once the user data is attached. Until then a failure must
    // free both by hand; afterwards std::free runs when the surface is destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kOwnPixels, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        std::free(pixels);
        throw Error("PixelBuffer: cannot allocate " + std::to_string(width) + " x " + std::to_string(height));
    }
    return surface;
}

PixelBuffer::PixelBuffer(int width, int height, bool transparent, std::uint32_t fillArgb)
    : width_(width), height_(height), transparent_(transparent), surface_(nullptr), id_(nextId()) {
    checkSize(width, height);
    surface_ = allocate(width, height, true);
    // Filled only for a colour other than the cleared one. Marked dirty either way, or
    // cairo would take the surface as clear after direct writes.
    std::uint32_t pixel = premultiplied::fromArgb(transparent ? fillArgb : fillArgb | kOpaque);
    // An opaque buffer asked for fill 0 arrives here as 0xFF000000 and is filled with black; a
    // transparent one has 0 and keeps the cleared memory.
    if (pixel != 0) {
        for (int y = 0; y < height; ++y) {
            std::fill_n(rowOf(surface_, y), width, pixel);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

// The pixels hold whatever malloc returned, so the caller must write all of them before anything
// reads them.
PixelBuffer::PixelBuffer(int width, int height, bool transparent, Unfilled)
    : width_(width), height_(height), transparent_(transparent), surface_(nullptr), id_(nextId()) {
    checkSize(width, height);
    surface_ = allocate(width, height, false);
    cairo_surface_mark_dirty(surface_);
}

// Takes no pixel memory yet: surface_ stays null until paintNow allocates it, but a bad size is
// still reported at once.
PixelBuffer::PixelBuffer(int width, int height, bool transparent, std::unique_ptr<Pending> pending)
    : width_(width), height_(height), transparent_(transparent), surface_(nullptr), id_(nextId()),
      pending_(std::move(pending)) {
    checkSize(width, height);
}

std::shared_ptr<PixelBuffer> PixelBuffer::forOverwrite(int width, int height, bool transparent) {
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(width, height, transparent, Unfilled{}));
}

// overwritesAll is a promise by the painter: it lets paintNow skip the clearing, so any pixel the
// painter then leaves out would show leftover memory.
std::shared_ptr<PixelBuffer> PixelBuffer::paintedOnFirstUse(int width, int height, bool transparent,
                                                            bool overwritesAll, Painter paint) {
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(
        width, height, transparent, std::make_unique<Pending>(Pending{overwritesAll, std::move(paint)})));
}

// Painting fills in what the buffer held from the start, as far as anyone can tell: the
// version stays and watchers hear nothing.
void PixelBuffer::paintNow() const {
    const std::unique_ptr<Pending> pending = std::move(pending_);  // first: paint uses the buffer
    // The method is const so that mere reading can set off the painting, while the painter needs a
    // buffer it can write to.
    auto& self = const_cast<PixelBuffer&>(*this);
    self.surface_ = allocate(width_, height_, !pending->overwritesAll);
    cairo_surface_mark_dirty(self.surface_);
    // version_ and watched_ are saved around the painter's call and put back after it, which
    // undoes what its own drawing does to them.
    const std::uint64_t version = version_;
    const bool watched = self.watched_.exchange(false);
    pending->paint(self);
    self.version_ = version;
    self.watched_.store(watched);
}

PixelBuffer::~PixelBuffer() { release(); }

void PixelBuffer::announceChange() {
    // exchange returns the old value, so of several calls, even from different threads, only the
    // one that finds the flag unset tells the watchers.
    if (!announced_.exchange(true)) PixelWatchers::announce(id_);
}

// Outside the buffer, or once released, the answer is 0. Premultiplied storage rounds, so a faint
// colour may come back slightly different from what was set, and at alpha 0 its colour is lost.
std::uint32_t PixelBuffer::getPixel32(int x, int y) const {
    prepare();
    if (released() || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    cairo_surface_flush(surface_);
    return premultiplied::toArgb(rowOf(surface_, y)[x]);
}

void PixelBuffer::setPixel32(int x, int y, std::uint32_t argb) {
    prepare();
    // Called before the bounds test, so even a write that misses the buffer goes through
    // changed().
    changed();
    if (released() || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    cairo_surface_flush(surface_);
    rowOf(surface_, y)[x] = premultiplied::fromArgb(transparent_ ? argb : argb | kOpaque);
    cairo_surface_mark_dirty_rectangle(surface_, x, y, 1, 1);
}

// Replaces pixels, alpha included, instead of blending: argb 0 empties a transparent buffer and
// turns an opaque one black.
void PixelBuffer::fillRect(const Rect& area, std::uint32_t argb) {
    prepare();
    changed();
    PixelRect target = PixelRect::covering(area).intersection({0, 0, width_, height_});
    if (released() || target.isEmpty()) {
        return;
    }
    cairo_surface_flush(surface_);
    std::uint32_t pixel = premultiplied::fromArgb(transparent_ ? argb : argb | kOpaque);
    for (int y = target.y; y < target.bottom(); ++y) {
        std::fill_n(rowOf(surface_, y) + target.x, target.width, pixel);
    }
    cairo_surface_mark_dirty_rectangle(surface_, target.x, target.y, target.width, target.height);
}

void PixelBuffer::copyPixels(const PixelBuffer& source, const Rect& area, Point destination, bool mergeAlpha) {
    prepare();
    // The source may itself be waiting for its painter, and its surface is read directly further
    // on.
    source.prepare();
    changed();
    if (released() || source.released()) {
        return;
    }
    // Clip the area to the source, then its placement to this buffer, and carry the
    // destination's clipping back to the source so both stay aligned.
    PixelRect from = PixelRect::covering(area);
    // A 1 x 1 rectangle puts the destination point on whole pixels by the same rule as the area,
    // so dx and dy are whole shifts.
    PixelRect to = PixelRect::covering({destination.x, destination.y, 1, 1});
    int dx = to.x - from.x;
    int dy = to.y - from.y;
    from = from.intersection({0, 0, source.width_, source.height_});
    to = from.offset(dx, dy).intersection({0, 0, width_, height_});
    if (to.isEmpty()) {
        return;
    }
    // For example, a 20 x 20 area at 0,0 sent to -5,0 has dx = -5; to is cut to x 0..15, and
    // shifting back makes from x 5..20.
    from = to.offset(-dx, -dy);

    if (mergeAlpha) {
        mergePixels(source, from, to);
    } else {
        replacePixels(source, from, to);
    }
    cairo_surface_mark_dirty_rectangle(surface_, to.x, to.y, to.width, to.height);
}

// Source over what is there, by cairo: its compositing is vectorised and rounds exactly.
void PixelBuffer::mergePixels(const PixelBuffer& source, const PixelRect& from, const PixelRect& to) {
    // cairo cannot read a surface while drawing into it: merge a copy of the area.
    std::shared_ptr<PixelBuffer> snapshot;
    const PixelBuffer* in = &source;
    PixelRect read = from;
    if (&source == this) {
        // The snapshot holds only the area, starting at 0,0, so read has to be rebased to match
        // it.
        snapshot = std::make_shared<PixelBuffer>(from.width, from.height, transparent_, 0);
        snapshot->replacePixels(*this, from, {0, 0, from.width, from.height});
        in = snapshot.get();
        read = {0, 0, from.width, from.height};
    }
    cairo_surface_flush(surface_);
    CairoContextPtr cr(cairo_create(surface_));
    // The offset makes source pixel read.x, read.y land on to.x, to.y: reading from x 5 and
    // writing to x 20 gives 15.
    cairo_set_source_surface(cr.get(), in->surface_, to.x - read.x, to.y - read.y);
    cairo_rectangle(cr.get(), to.x, to.y, to.width, to.height);
    cairo_fill(cr.get());
    cr.reset();
    cairo_surface_flush(surface_);
}

// Expects from and to to be clipped already and equal in size; nothing here checks bounds.
void PixelBuffer::replacePixels(const PixelBuffer& source, const PixelRect& from, const PixelRect& to) {
    cairo_surface_flush(source.surface_);
    cairo_surface_flush(surface_);
    // Raw pixels can be moved as they are unless a transparent source meets an opaque buffer,
    // since an opaque source already has alpha 255.
    bool sameFormat = transparent_ || !source.transparent_;
    if (sameFormat && &source != this && isWholeRows(source, from) && isWholeRows(*this, to)) {
        std::memcpy(rowOf(surface_, to.y), rowOf(source.surface_, from.y), std::size_t(to.height) * width_ * 4);
        return;
    }
    // Rows overlap when copying within one buffer downward: go from the bottom up then.
    bool upward = &source == this && to.y > from.y;
    bool opaqueFromTransparent = !transparent_ && source.transparent_;
    for (int i = 0; i < to.height; ++i) {
        int row = upward ? to.height - 1 - i : i;
        const std::uint32_t* in = rowOf(source.surface_, from.y + row) + from.x;
        std::uint32_t* out = rowOf(surface_, to.y + row) + to.x;
        // This is never a copy within one buffer, where both sides share transparent_, so overlap
        // is no concern here.
        if (opaqueFromTransparent) {
            // The colour is kept and made opaque: this buffer cannot hold the alpha.
            for (int x = 0; x < to.width; ++x) {
                // Half-transparent red is stored as 0x80800000; unpremultiplied it is 0x80FF0000
                // and ends as 0xFFFF0000. Setting the alpha alone would leave the darker
                // 0xFF800000.
                out[x] = premultiplied::toArgb(in[x]) | kOpaque;
            }
        } else if (&source == this) {
            // A sideways shift within a row overlaps itself, which memcpy does not allow.
            std::memmove(out, in, std::size_t(to.width) * 4);
        } else {
            std::memcpy(out, in, std::size_t(to.width) * 4);
        }
    }
}

void PixelBuffer::draw(const Drawable& source, const Matrix& transform, const ColorTransform& color,
                       bool smoothing, const Rect* clip) {
    prepare();
    changed();
    PixelRect target{0, 0, width_, height_};
    if (clip != nullptr) {
        target = target.intersection(PixelRect::covering(*clip));
    }
    // A matrix without an inverse would put the cairo context into an error state, so such a draw
    // ends here.
    if (released() || target.isEmpty() || !transform.invertible()) {
        return;
    }
    // cairo cannot read a surface while drawing into it: draw a copy of ourselves.
    std::shared_ptr<PixelBuffer> selfCopy;
    const Drawable* drawn = &source;
    if (dynamic_cast<const PixelBuffer*>(&source) == this) {
        // The whole buffer is copied, not just target, because the transform can bring any of its
        // pixels into view.
        selfCopy = clone();
        drawn = selfCopy.get();
    }
    cairo_surface_flush(surface_);
    CairoContextPtr cr(cairo_create(surface_));
    // The clip is set before the matrix, so target stays in this buffer's pixels and the transform
    // moves only the source.
    cairo_rectangle(cr.get(), target.x, target.y, target.width, target.height);
    cairo_clip(cr.get());
    cairo_matrix_t m;
    cairo_matrix_init(&m, transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty);
    cairo_set_matrix(cr.get(), &m);
    drawn->drawInto(cr.get(), color, smoothing);
    cr.reset();
    cairo_surface_flush(surface_);
    if (!transparent_) {
        // The clip kept the drawing within target, so alpha needs restoring only there.
        forceOpaque(target);
    }
    cairo_surface_mark_dirty_rectangle(surface_, target.x, target.y, target.width, target.height);
}

void PixelBuffer::colorTransform(const Rect& area, const ColorTransform& color) {
    prepare();
    changed();
    if (released()) {
        return;
    }
    // For an opaque buffer the alpha part is neutralised, giving 255 · 1 + 0 = 255, while the
    // colour channels still change.
    ColorTransform applied = color;
    if (!transparent_) {
        applied.alphaMultiplier = 1;
        applied.alphaOffset = 0;
    }
    transformSurfacePixels(surface_, PixelRect::covering(area), applied);
}

std::shared_ptr<PixelBuffer> PixelBuffer::clone() const {
    prepare();
    if (released()) {
        return nullptr;
    }
    // Uncleared memory will do because the copy covers the whole buffer, and equal transparency
    // means raw pixels are copied without rounding.
    auto copy = forOverwrite(width_, height_, transparent_);
    copy->copyPixels(*this, rect(), {0, 0});
    return copy;
}

// Also the destructor's work. Dropping the painter first means it can no longer run, and a
// repeated call finds surface_ null and destroys nothing twice.
void PixelBuffer::release() {
    pending_.reset();  // never painted: nothing to draw
    changed();
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    width_ = 0;
    height_ = 0;
}

void PixelBuffer::drawInto(cairo_t* cr, const ColorTransform& color, bool smoothing) const {
    prepare();
    if (!released()) {
        paintSurface(cr, surface_, color, smoothing);
    }
}

// For callers that wrote through the surface directly, as the image decoders do. It does not know
// which pixels they touched, so the whole buffer is treated as altered.
void PixelBuffer::markDirty() {
    prepare();
    changed();
    if (released()) {
        return;
    }
    if (!transparent_) {
        forceOpaque({0, 0, width_, height_});
    }
    cairo_surface_mark_dirty(surface_);
}

// Alpha below 255 can only come from outside writes or operators other than over; the
// premultiplied colour that remains is the pixel as seen over black.
void PixelBuffer::forceOpaque(const PixelRect& area) {
    for (int y = area.y; y < area.bottom(); ++y) {
        std::uint32_t* row = rowOf(surface_, y);
        for (int x = area.x; x < area.right(); ++x) {
            // For example, 0x80400000 becomes 0xFF400000, with no division by alpha.
            row[x] |= kOpaque;
        }
    }
}

}  // namespace platform
