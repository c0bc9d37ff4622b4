#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gfx/ColorTransform.h"
#include "platform/gfx/Drawable.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class PixelWatch;
struct PixelRect;

// A 32-bit ARGB image. Colours given and returned are unpremultiplied 0xAARRGGBB; the
// pixels are kept premultiplied in a cairo image surface so that drawing is direct. An
// opaque buffer keeps alpha at 255 whatever is written. After release() the buffer is
// 0 × 0 and every operation does nothing. Rectangles and points given in fractions of a
// pixel cover the pixels whose centres they hold.
class PixelBuffer : public Drawable {
public:
    static constexpr int kMaxSide = 16384;

    // Throws Error for sizes of 0 or less or beyond kMaxSide on a side.
    PixelBuffer(int width, int height, bool transparent = true, std::uint32_t fillArgb = 0xFFFFFFFF);
    // A buffer whose pixels are left as they come, for a caller that writes every one of
    // them before the buffer is read; saves clearing what is overwritten at once.
    static std::shared_ptr<PixelBuffer> forOverwrite(int width, int height, bool transparent = true);
    // A buffer whose pixels are painted when they are first read, written or drawn, so
    // that a picture nobody shows costs neither the painting nor the memory; its size is
    // known at once. paint gets the buffer cleared, or with its pixels left as they come
    // when it writes every one (overwritesAll). What paint writes is what the buffer holds
    // from the start: it is not a change (no new version, no announcement).
    using Painter = std::function<void(PixelBuffer&)>;
    static std::shared_ptr<PixelBuffer> paintedOnFirstUse(int width, int height, bool transparent, bool overwritesAll,
                                                          Painter paint);
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    ~PixelBuffer() override;

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    Rect rect() const { return {0, 0, double(width_), double(height_)}; }

    // 0 outside the buffer.
    std::uint32_t getPixel32(int x, int y) const;
    std::uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
    // Ignored outside the buffer.
    void setPixel32(int x, int y, std::uint32_t argb);

    // Replaces the pixels of the rectangle (clipped to the buffer) with the colour.
    void fillRect(const Rect& area, std::uint32_t argb);
    // Copies source's area to destination, clipped to both buffers. mergeAlpha blends
    // the source over what is there; otherwise the pixels are replaced (into an opaque
    // buffer: by their colour, made opaque). Source may be this buffer.
    void copyPixels(const PixelBuffer& source, const Rect& area, Point destination,
                    bool mergeAlpha = false);
    // Draws source over this buffer through the transform and colour transform; clip, when
    // given, limits the drawing to that rectangle of this buffer.
    void draw(const Drawable& source, const Matrix& transform = {},
              const ColorTransform& color = {}, bool smoothing = false,
              const Rect* clip = nullptr);
    // Applies a colour transform to the pixels of the area.
    void colorTransform(const Rect& area, const ColorTransform& color);

    // Null for a released buffer.
    std::shared_ptr<PixelBuffer> clone() const;
    void release();
    bool released() const { return surface_ == nullptr && !pending_; }
    // The pixels are not painted yet (paintedOnFirstUse).
    bool paintPending() const { return pending_ != nullptr; }

    // Drawn as an image at 0,0 of the current transform.
    void drawInto(cairo_t* cr, const ColorTransform& color, bool smoothing) const override;

    // The premultiplied ARGB32 surface; call markDirty() after writing it directly.
    cairo_surface_t* surface() const {
        prepare();
        return surface_;
    }
    void markDirty();
    // Changes with every write to the pixels (and on release); whoever shows the buffer
    // learns of writes through PixelWatchers.
    std::uint64_t version() const { return version_; }
    // Never shared with another buffer of this process, even one made after this is gone:
    // with version() it names these exact pixels.
    std::uint64_t id() const { return id_; }

private:
    friend class PixelWatchers;
    friend class PixelWatch;
    struct Unfilled {};
    // Every write: a new version, announced when someone watches.
    void changed() {
        ++version_;
        if (watched_.load(std::memory_order_relaxed)) announceChange();
    }
    void announceChange();
    PixelBuffer(int width, int height, bool transparent, Unfilled);
    struct Pending {
        bool overwritesAll;
        Painter paint;
    };
    PixelBuffer(int width, int height, bool transparent, std::unique_ptr<Pending> pending);
    // Pixels of the size, cleared or left as they come; throws Error when there is no memory.
    static cairo_surface_t* allocate(int width, int height, bool cleared);
    void prepare() const {
        if (pending_) paintNow();
    }
    void paintNow() const;
    void mergePixels(const PixelBuffer& source, const PixelRect& from, const PixelRect& to);
    void replacePixels(const PixelBuffer& source, const PixelRect& from, const PixelRect& to);
    void forceOpaque(const PixelRect& area);

    int width_;
    int height_;
    bool transparent_;
    cairo_surface_t* surface_;
    std::uint64_t version_ = 0;
    std::uint64_t id_;
    std::atomic<bool> watched_{false};    // set by PixelWatchers on the event thread
    std::atomic<bool> announced_{false};  // since the last delivery
    PixelWatch* firstWatch_ = nullptr;    // the watches' list, event thread only
    mutable std::unique_ptr<Pending> pending_;  // until the pixels are first used
};

}  // namespace platform
