#include "platform/display/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/CairoPaint.h"
#include "platform/gfx/PixelBuffer.h"

namespace platform {
namespace {

constexpr double kMaxBufferSide = 16384;  // the largest pixel buffer there can be

Matrix currentMatrix(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void setMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr, &cm);
}

// cairo refuses (and stays broken after) a matrix it cannot invert or one with NaN in it.
bool usable(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty) && m.invertible();
}

// The clip in device pixels.
Rect deviceClip(cairo_t* cr) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    return {x1, y1, x2 - x1, y2 - y1};
}

Rect roundOut(const Rect& r) {
    double x1 = std::floor(r.x), y1 = std::floor(r.y);
    return {x1, y1, std::ceil(r.right()) - x1, std::ceil(r.bottom()) - y1};
}

// Device pixels the object's subtree covers within the clip grown by grow; empty when
// nothing of it can show.
Rect deviceArea(cairo_t* cr, const DisplayObject& object, Point grow) {
    auto bounds = object.subtreeBounds(currentMatrix(cr), true);
    if (!bounds) return {};
    // One pixel more for antialiased edges.
    Rect area = roundOut(bounds->inflate(1 + grow.x, 1 + grow.y));
    Rect clip = deviceClip(cr).inflate(grow.x, grow.y);
    return roundOut(area.intersection(clip));
}

// The colour transform over the whole of an offscreen group or filter result.
void transformPixels(cairo_surface_t* surface, const ColorTransform& color) {
    transformSurfacePixels(surface, {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)},
                           color);
}

class TreePainter {
public:
    explicit TreePainter(bool smoothing) : smoothing_(smoothing) {}

    // The object in the context's current space with the colour effect own, then alpha.
    void paint(cairo_t* cr, const DisplayObject& object, const ColorTransform& own, double alpha) const {
        if (!object.filters().empty()) {
            paintFiltered(cr, object, own, alpha);
        } else if (!own.onlyAlpha()) {
            paintThroughColor(cr, object, own, alpha);
        } else {
            double a = alpha * own.alphaMultiplier;
            if (a <= 0) return;
            if (a < 1 && partsOverlap(object)) paintAsLayer(cr, object, a);
            else paintBody(cr, object, a);
        }
    }

private:
    void paintChild(cairo_t* cr, const DisplayObject& child, double alpha) const {
        if (!child.visible()) return;
        ColorTransform own = child.colorTransform();
        own.alphaMultiplier *= child.alpha();
        if (own.alphaMultiplier <= 0 && own.alphaOffset <= 0) return;
        Matrix m = child.transformMatrix();
        if (!usable(m)) return;
        cairo_save(cr);
        cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_transform(cr, &cm);
        paint(cr, child, own, alpha);
        cairo_restore(cr);
    }

    void paintBody(cairo_t* cr, const DisplayObject& object, double alpha) const {
        object.renderContent(cr, alpha, smoothing_);
        if (const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
            for (const auto& child : container->children()) paintChild(cr, *child, alpha);
        }
    }

    // Own drawing and children, or several children, would show through each other if
    // each took the alpha alone.
    static bool partsOverlap(const DisplayObject& object) {
        const auto* container = dynamic_cast<const DisplayObjectContainer*>(&object);
        if (!container) return false;
        int parts = object.contentBounds(true) ? 1 : 0;
        for (const auto& child : container->children()) {
            if (child->visible() && ++parts >= 2) return true;
        }
        return parts >= 2;
    }

    // Clips to the object's pixels and starts a group; false when nothing can show.
    static bool beginGroup(cairo_t* cr, const DisplayObject& object) {
        Rect area = deviceArea(cr, object, {});
        if (area.isEmpty()) return false;
        cairo_save(cr);
        Matrix m = currentMatrix(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, area.x, area.y, area.width, area.height);
        cairo_clip(cr);
        setMatrix(cr, m);
        cairo_push_group(cr);
        return true;
    }

    void paintAsLayer(cairo_t* cr, const DisplayObject& object, double alpha) const {
        if (!beginGroup(cr, object)) return;
        paintBody(cr, object, 1);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }

    void paintThroughColor(cairo_t* cr, const DisplayObject& object, const ColorTransform& color, double alpha) const {
        if (!beginGroup(cr, object)) return;
        paintBody(cr, object, 1);
        cairo_pattern_t* group = cairo_pop_group(cr);
        cairo_surface_t* surface = nullptr;
        if (cairo_pattern_get_surface(group, &surface) == CAIRO_STATUS_SUCCESS) transformPixels(surface, color);
        cairo_set_source(cr, group);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(group);
        cairo_restore(cr);
    }

    // Filters work in device pixels: the subtree is drawn into a buffer of the pixels it
    // covers, each filter runs on the result of the previous one, and the outcome is laid
    // over the target with the object's colour effect.
    void paintFiltered(cairo_t* cr, const DisplayObject& object, const ColorTransform& own, double alpha) const {
        Point reach;
        for (const GlowFilter& f : object.filters()) reach = reach + f.reach();
        Rect area = deviceArea(cr, object, reach);
        area = area.intersection({area.x, area.y, kMaxBufferSide, kMaxBufferSide});
        if (area.isEmpty()) return;

        auto content = std::make_shared<PixelBuffer>(static_cast<int>(area.width), static_cast<int>(area.height),
                                                     true, 0x00000000);
        {
            CairoContextPtr offscreen(cairo_create(content->surface()));
            cairo_set_antialias(offscreen.get(), cairo_get_antialias(cr));
            setMatrix(offscreen.get(), currentMatrix(cr).then(Matrix::translation(-area.x, -area.y)));
            paintBody(offscreen.get(), object, 1);
        }
        cairo_surface_flush(content->surface());

        std::shared_ptr<PixelBuffer> image = content;
        Point offset;
        for (const GlowFilter& f : object.filters()) {
            GlowFilter::Result result = f.apply(*image);
            if (!result.image) return;
            image = result.image;
            offset = offset + result.offset;
        }
        double a = alpha;
        if (own.onlyAlpha()) {
            a *= own.alphaMultiplier;
        } else {
            transformPixels(image->surface(), own);
        }
        if (a <= 0) return;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, image->surface(), area.x + offset.x, area.y + offset.y);
        cairo_paint_with_alpha(cr, a);
        cairo_restore(cr);
    }

    bool smoothing_;
};

void drawFocusRect(cairo_t* cr, const Stage& stage) {
    InteractiveObject* focus = stage.focus();
    if (!focus || !focus->focusRect()) return;
    Rect r = focus->getBounds(&stage);
    cairo_save(cr);
    setSourceColor(cr, 0xFFFF00);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, std::floor(r.x) + 0.5, std::floor(r.y) + 0.5, std::ceil(r.width), std::ceil(r.height));
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace

void Renderer::drawTree(cairo_t* cr, const DisplayObject& object, const ColorTransform& color, bool smoothing) {
    cairo_save(cr);
    TreePainter(smoothing).paint(cr, object, color, 1);
    cairo_restore(cr);
}

void Renderer::render(const DisplayObject& object, PixelBuffer& target, const Matrix& matrix,
                      const ColorTransform& color, bool smoothing) const {
    if (target.released() || !usable(matrix)) return;
    CairoContextPtr cr(cairo_create(target.surface()));
    setMatrix(cr.get(), matrix);
    drawTree(cr.get(), object, color, smoothing);
    cr.reset();
    cairo_surface_flush(target.surface());
}

std::shared_ptr<PixelBuffer> Renderer::renderStage(const Stage& stage) const {
    auto target = std::make_shared<PixelBuffer>(stage.stageWidth(), stage.stageHeight(), false,
                                                0xFF000000 | stage.color());
    renderStage(stage, *target);
    return target;
}

void Renderer::renderStage(const Stage& stage, PixelBuffer& target, const Matrix& matrix) const {
    if (target.released() || !usable(matrix)) return;
    bool low = stage.quality() == StageQuality::Low;
    CairoContextPtr context(cairo_create(target.surface()));
    cairo_t* cr = context.get();
    setMatrix(cr, matrix);
    setSourceColor(cr, stage.color());
    cairo_rectangle(cr, 0, 0, stage.stageWidth(), stage.stageHeight());
    cairo_fill(cr);
    if (low) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    drawTree(cr, stage, {}, !low);
    drawFocusRect(cr, stage);
    context.reset();
    cairo_surface_flush(target.surface());
}

}  // namespace platform
