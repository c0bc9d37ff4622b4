#pragma once

#include <memory>
#include <optional>

#include "platform/gfx/ColorTransform.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelRect.h"
#include "platform/gfx/Rect.h"

typedef struct _cairo cairo_t;

namespace platform {

class DisplayObject;
class PixelBuffer;
class Stage;

// Draws display trees into pixel buffers with cairo. Transforms, alpha and colour
// transforms compose through the tree; invisible objects are skipped; glow filters are
// applied in device pixels. Offscreen surfaces are used only where the result needs them:
// a colour transform beyond alpha, a filter, or alpha below 1 on a container whose parts
// overlap each other (own drawing and children, or several children). Subtrees with
// filters or cacheAsBitmap are drawn from an image kept on the object (see RenderCache.h).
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
    // The same into an existing buffer (a window's frame buffer), scaled by matrix. With a
    // clip only those target pixels are drawn (the rest is left as it is), and subtrees
    // that cannot reach them are skipped; the pixels drawn are the same as a whole render's.
    void renderStage(const Stage& stage, PixelBuffer& target, const Matrix& matrix = {},
                     const std::optional<PixelRect>& clip = std::nullopt) const;

    // Into any cairo context, in its current space (what DisplayObject::drawInto does).
    static void drawTree(cairo_t* cr, const DisplayObject& object, const ColorTransform& color,
                         bool smoothing);
    // The same, skipping subtrees that draw nothing within cullArea (device pixels).
    static void drawTree(cairo_t* cr, const DisplayObject& object, const ColorTransform& color,
                         bool smoothing, const std::optional<Rect>& cullArea);

private:
    mutable std::shared_ptr<PixelBuffer> scratch_;  // clipped renders draw here first
};

}  // namespace platform
