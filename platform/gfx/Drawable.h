#pragma once

typedef struct _cairo cairo_t;

namespace platform {

struct ColorTransform;

// Anything that can be drawn into a cairo context: a pixel buffer, a display object.
// The context's current transform places the source; colour is the transform accumulated
// so far (alpha included); smoothing asks for bilinear sampling of images.
class Drawable {
public:
    virtual ~Drawable() = default;
    virtual void drawInto(cairo_t* cr, const ColorTransform& color, bool smoothing) const = 0;
};

}  // namespace platform
