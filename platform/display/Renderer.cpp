#include "platform/display/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/display/DisplayContainer.h"
#include "platform/display/FilterReach.h"
#include "platform/gfx/PixelWatchers.h"
#include "platform/display/RenderCache.h"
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

// Device pixels the object's subtree covers within the clip grown by grow; empty when
// nothing of it can show.
Rect deviceArea(cairo_t* cr, const DisplayObject& object, Point grow) {
    auto bounds = object.subtreeBounds(currentMatrix(cr), true);
    if (!bounds) return {};
    // One pixel more for antialiased edges.
    Rect area = bounds->inflate(1 + grow.x, 1 + grow.y).roundedOut();
    Rect clip = deviceClip(cr).inflate(grow.x, grow.y);
    return area.intersection(clip).roundedOut();
}

// The colour transform over the whole of an offscreen group or filter result.
void transformPixels(cairo_surface_t* surface, const ColorTransform& color) {
    transformSurfacePixels(surface, {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)},
                           color);
}

// Cached images larger than this on a side are not kept: they are drawn each time.
constexpr double kMaxCachedSide = 4096;

class TreePainter {
public:
    // cullArea (target pixels), when given, is the only part of the target that will show:
    // subtrees that cannot reach it are skipped.
    TreePainter(bool smoothing, std::optional<Rect> cullArea) : smoothing_(smoothing), cullArea_(cullArea) {}

    // The object in the context's current space with the colour effect own, then alpha.
    void paint(cairo_t* cr, const DisplayObject& object, const ColorTransform& own, double alpha) const {
        if (!object.filters().empty() || object.cacheAsBitmap()) {
            if (paintCached(cr, object, own, alpha)) return;
        }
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
    // parentToDevice: the context's current transform, the same for every child.
    void paintChild(cairo_t* cr, const DisplayObject& child, double alpha, const Matrix& parentToDevice) const {
        if (!child.visible()) return;
        Matrix m = child.transformMatrix();
        if (!usable(m)) return;
        if (cullArea_ && misses(child, m.then(parentToDevice))) return;
        ColorTransform own = child.colorTransform();
        own.alphaMultiplier *= child.alpha();
        if (own.alphaMultiplier <= 0 && own.alphaOffset <= 0) return;
        cairo_save(cr);
        cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_transform(cr, &cm);
        paint(cr, child, own, alpha);
        cairo_restore(cr);
    }

    // Nothing the subtree draws through toDevice (glow included) falls in the cull area.
    bool misses(const DisplayObject& object, const Matrix& toDevice) const {
        auto bounds = object.subtreeBounds(toDevice, true);
        if (!bounds) return true;
        double grow = 1 + object.subtreeFilterReach();
        return !bounds->inflate(grow, grow).intersects(*cullArea_);
    }

    void paintBody(cairo_t* cr, const DisplayObject& object, double alpha) const {
        const Matrix toDevice = currentMatrix(cr);
        object.renderContent(cr, alpha, smoothing_);
        if (const auto* children = object.childObjects()) {
            for (const auto& child : *children) paintChild(cr, *child, alpha, toDevice);
        }
    }

    // Own drawing and children, or several children, would show through each other if
    // each took the alpha alone.
    static bool partsOverlap(const DisplayObject& object) {
        const auto* children = object.childObjects();
        if (!children) return false;
        int parts = object.contentBounds(true) ? 1 : 0;
        for (const auto& child : *children) {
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

    // The subtree drawn into a buffer of the device pixels area covers, through the
    // current device transform, then run through each filter in turn. Null when a filter
    // gives nothing.
    struct Offscreen {
        std::shared_ptr<PixelBuffer> image;
        Point offset;  // image's top-left relative to area's
    };
    Offscreen drawOffscreen(cairo_t* cr, const DisplayObject& object, const Rect& area, bool cull) const {
        auto content = std::make_shared<PixelBuffer>(static_cast<int>(area.width), static_cast<int>(area.height),
                                                     true, 0x00000000);
        {
            CairoContextPtr offscreen(cairo_create(content->surface()));
            cairo_set_antialias(offscreen.get(), cairo_get_antialias(cr));
            Matrix shift = Matrix::translation(-area.x, -area.y);
            setMatrix(offscreen.get(), currentMatrix(cr).then(shift));
            std::optional<Rect> cullArea;
            if (cull && cullArea_) cullArea = cullArea_->offset(-area.x, -area.y);
            TreePainter(smoothing_, cullArea).paintBody(offscreen.get(), object, 1);
        }
        cairo_surface_flush(content->surface());
        Offscreen result{content, {}};
        for (const GlowFilter& f : object.filters()) {
            GlowFilter::Result filtered = f.apply(*result.image);
            if (!filtered.image) return {};
            result.image = filtered.image;
            result.offset = result.offset + filtered.offset;
        }
        return result;
    }

    // Lays an offscreen image over the target at device position x, y with the colour effect.
    static void paintImage(cairo_t* cr, const PixelBuffer& image, double x, double y, const ColorTransform& own,
                           double alpha) {
        CairoSurfacePtr transformed;
        cairo_surface_t* surface = image.surface();
        double a = alpha;
        if (own.onlyAlpha()) {
            a *= own.alphaMultiplier;
        } else {
            transformed = colorTransformedCopy(surface, own);
            surface = transformed.get();
        }
        if (a <= 0) return;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, surface, x, y);
        cairo_paint_with_alpha(cr, a);
        cairo_restore(cr);
    }

    // Filters work in device pixels: the subtree is drawn into a buffer of the pixels it
    // covers within the clip (grown by the filters' reach), filtered, and laid over the
    // target with the object's colour effect.
    void paintFiltered(cairo_t* cr, const DisplayObject& object, const ColorTransform& own, double alpha) const {
        Point reach;
        for (const GlowFilter& f : object.filters()) reach = reach + f.reach();
        Rect area = deviceArea(cr, object, reach);
        area = area.intersection({area.x, area.y, kMaxBufferSide, kMaxBufferSide});
        if (area.isEmpty()) return;
        Offscreen drawn = drawOffscreen(cr, object, area, true);
        if (drawn.image) paintImage(cr, *drawn.image, area.x + drawn.offset.x, area.y + drawn.offset.y, own, alpha);
    }

    // cacheAsBitmap and filters: the whole subtree (not only what the clip shows) is drawn
    // once into the object's cache and reused while its key holds. False when the subtree
    // is too large to keep; the caller then draws it directly.
    bool paintCached(cairo_t* cr, const DisplayObject& object, const ColorTransform& own, double alpha) const {
        Matrix m = currentMatrix(cr);
        double wholeX = std::floor(m.tx), wholeY = std::floor(m.ty);
        RenderCache::Key key{object.treeRevision(), m.a, m.b, m.c, m.d, m.tx - wholeX, m.ty - wholeY,
                             static_cast<int>(cairo_get_antialias(cr)), smoothing_};
        RenderCache* cache = object.renderCache();
        if (!cache || !(cache->key == key)) {
            auto fresh = std::make_unique<RenderCache>();
            fresh->key = key;
            if (auto bounds = object.subtreeBounds(m, true)) {
                double grow = 1 + filterReach(object);
                Rect area = bounds->inflate(grow, grow).roundedOut();
                if (area.width > kMaxCachedSide || area.height > kMaxCachedSide) {
                    object.setRenderCache(nullptr);
                    return false;
                }
                if (!area.isEmpty()) {
                    Offscreen drawn = drawOffscreen(cr, object, area, false);
                    fresh->image = drawn.image;
                    fresh->origin = {area.x - wholeX + drawn.offset.x, area.y - wholeY + drawn.offset.y};
                }
            }
            object.setRenderCache(std::move(fresh));
            cache = object.renderCache();
        }
        if (cache->image) paintImage(cr, *cache->image, wholeX + cache->origin.x, wholeY + cache->origin.y, own, alpha);
        return true;
    }

    bool smoothing_;
    std::optional<Rect> cullArea_;
};

void drawFocusRect(cairo_t* cr, const Stage& stage) {
    InputTarget* focus = stage.focus();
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
    drawTree(cr, object, color, smoothing, std::nullopt);
}

void Renderer::drawTree(cairo_t* cr, const DisplayObject& object, const ColorTransform& color, bool smoothing,
                        const std::optional<Rect>& cullArea) {
    PixelWatchers::deliver();  // so that cached images see pixel writes
    cairo_save(cr);
    TreePainter(smoothing, cullArea).paint(cr, object, color, 1);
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

namespace {

// The stage over its colour into cr's surface through matrix; with an area, only what
// reaches those target pixels.
void drawStage(cairo_t* cr, const Stage& stage, const Matrix& matrix, const std::optional<Rect>& area) {
    bool low = stage.quality() == RenderQuality::Low;
    cairo_save(cr);
    if (area) {
        cairo_rectangle(cr, area->x, area->y, area->width, area->height);
        cairo_clip(cr);
    }
    setMatrix(cr, matrix);
    setSourceColor(cr, stage.color());
    cairo_rectangle(cr, 0, 0, stage.stageWidth(), stage.stageHeight());
    cairo_fill(cr);
    cairo_restore(cr);
    setMatrix(cr, matrix);
    if (low) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    Renderer::drawTree(cr, stage, {}, !low, area);
    drawFocusRect(cr, stage);
}

}  // namespace

void Renderer::renderStage(const Stage& stage, PixelBuffer& target, const Matrix& matrix,
                           const std::optional<PixelRect>& clip) const {
    if (target.released() || !usable(matrix)) return;
    if (!clip) {
        CairoContextPtr cr(cairo_create(target.surface()));
        drawStage(cr.get(), stage, matrix, std::nullopt);
        cr.reset();
        cairo_surface_flush(target.surface());
        return;
    }
    const PixelRect bounds{0, 0, target.width(), target.height()};
    const PixelRect area = clip->intersection(bounds);
    if (area.isEmpty()) return;
    // No cairo clip: cairo rounds some antialiased edges differently under one. Objects
    // that reach the area are drawn whole into a scratch frame, the others are skipped,
    // and only the area is taken over; its pixels are then those of a whole render.
    if (!scratch_ || scratch_->width() != target.width() || scratch_->height() != target.height() ||
        scratch_->transparent() != target.transparent())
        scratch_ = std::make_shared<PixelBuffer>(target.width(), target.height(), target.transparent(), 0);
    const Rect areaRect{double(area.x), double(area.y), double(area.width), double(area.height)};
    scratch_->copyPixels(target, areaRect, {areaRect.x, areaRect.y});  // what lies outside the stage stays
    {
        CairoContextPtr cr(cairo_create(scratch_->surface()));
        drawStage(cr.get(), stage, matrix, areaRect);
    }
    cairo_surface_flush(scratch_->surface());
    target.copyPixels(*scratch_, areaRect, {areaRect.x, areaRect.y});
}

}  // namespace platform
