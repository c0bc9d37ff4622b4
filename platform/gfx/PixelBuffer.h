#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/ColorTransform.h"
#include "platform/gfx/Drawable.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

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
    bool released() const { return surface_ == nullptr; }

    // Drawn as an image at 0,0 of the current transform.
    void drawInto(cairo_t* cr, const ColorTransform& color, bool smoothing) const override;

    // The premultiplied ARGB32 surface; call markDirty() after writing it directly.
    cairo_surface_t* surface() const { return surface_; }
    void markDirty();
    // Changes with every write to the pixels (and on release), so that whoever shows the
    // buffer can tell it needs drawing again.
    std::uint64_t version() const { return version_; }
    // Never shared with another buffer of this process, even one made after this is gone:
    // with version() it names these exact pixels.
    std::uint64_t id() const { return id_; }

private:
    struct Unfilled {};
    PixelBuffer(int width, int height, bool transparent, Unfilled);
    void mergePixels(const PixelBuffer& source, const PixelRect& from, const PixelRect& to);
    void replacePixels(const PixelBuffer& source, const PixelRect& from, const PixelRect& to);
    void forceOpaque(const PixelRect& area);

    int width_;
    int height_;
    bool transparent_;
    cairo_surface_t* surface_;
    std::uint64_t version_ = 0;
    std::uint64_t id_;
};

}  // namespace platform
