#pragma once

#include <memory>

#include "platform/gfx/ColorTransform.h"
#include "platform/gfx/Matrix.h"

typedef struct _cairo cairo_t;

namespace platform {

class DisplayObject;
class PixelBuffer;
class Stage;

// Draws display trees into pixel buffers with cairo. Transforms, alpha and colour
// transforms compose through the tree; invisible objects are skipped; glow filters are
// applied in device pixels. Offscreen surfaces are used only where the result needs them:
// a colour transform beyond alpha, a filter, or alpha below 1 on a container whose parts
// overlap each other (own drawing and children, or several children).
class Renderer {
public:
    // Draws the object and its subtree into target through the matrix and colour
    // transform; the object's own transform, alpha, colour transform and visibility are
    // not applied, its filters are.
    void render(const DisplayObject& object, PixelBuffer& target, const Matrix& matrix = {},
                const ColorTransform& color = {}, bool smoothing = true) const;
    // The whole stage at its design size, opaque, over the stage colour, at the stage's
    // quality; the focused object's focus rectangle when it asks for one.
    std::shared_ptr<PixelBuffer> renderStage(const Stage& stage) const;
    // The same into an existing buffer (a window's frame buffer), scaled by matrix.
    void renderStage(const Stage& stage, PixelBuffer& target, const Matrix& matrix = {}) const;

    // Into any cairo context, in its current space (what DisplayObject::drawInto does).
    static void drawTree(cairo_t* cr, const DisplayObject& object, const ColorTransform& color,
                         bool smoothing);
};

}  // namespace platform
