#pragma once

#include "platform/gfx/Rect.h"

namespace platform {

// A rectangle of whole pixels, used where an operation touches pixels one by one. A pixel
// belongs to a Rect when its centre does, so Rect{0.5, 0, 1, 1} covers pixel 0 and a
// rectangle narrower than a pixel may cover none.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static PixelRect covering(const Rect& r);

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // The common part; empty at 0,0 when they do not meet.
    PixelRect intersection(const PixelRect& o) const;
    PixelRect offset(int dx, int dy) const { return {x + dx, y + dy, width, height}; }

    bool operator==(const PixelRect&) const = default;
};

}  // namespace platform
