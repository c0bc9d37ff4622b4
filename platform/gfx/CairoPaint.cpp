/*
 * Paints image surfaces through a colour transform with cairo. paintSurface makes the image's
 * rectangle the path and passes it to fillWithSurface, which picks a route: a plain fill, a paint
 * at reduced alpha, or a recoloured copy. That copy comes from copySurface and is changed in place
 * by transformSurfacePixels, through lookup tables. Direct pixel access sits between a flush and a
 * dirty mark, so that cairo and the memory stay in step.
 */
#include "platform/gfx/CairoPaint.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/gfx/ColorTransform.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PremultipliedColor.h"

namespace platform {

void CairoDeleter::operator()(cairo_t* cr) const noexcept { cairo_destroy(cr); }
void CairoDeleter::operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }

namespace {

struct PatternDeleter {
    void operator()(cairo_pattern_t* pattern) const noexcept { cairo_pattern_destroy(pattern); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// ColorTransform::apply for each channel value, looked up instead of computed per pixel.
class ChannelTables {
public:
    // Puts v in all four bytes so that one apply call fills four table entries; this works because
    // each channel is mapped without regard to the others.
    explicit ChannelTables(const ColorTransform& color) {
        for (std::uint32_t v = 0; v < 256; ++v) {
            std::uint32_t mapped = color.apply((v << 24) | (v << 16) | (v << 8) | v);
            alpha_[v] = mapped >> 24;
            red_[v] = (mapped >> 16) & 0xFF;
            green_[v] = (mapped >> 8) & 0xFF;
            blue_[v] = mapped & 0xFF;
        }
    }
    std::uint32_t apply(std::uint32_t argb) const {
        return (std::uint32_t(alpha_[argb >> 24]) << 24) | (std::uint32_t(red_[(argb >> 16) & 0xFF]) << 16) |
               (std::uint32_t(green_[(argb >> 8) & 0xFF]) << 8) | blue_[argb & 0xFF];
    }

private:
    std::array<std::uint8_t, 256> alpha_{}, red_{}, green_{}, blue_{};
};

cairo_matrix_t toCairo(const Matrix& m) {
    cairo_matrix_t result;
    cairo_matrix_init(&result, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return result;
}

}  // namespace

void setSourceColor(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          std::clamp(alpha, 0.0, 1.0));
}

CairoSurfacePtr copySurface(cairo_surface_t* image) {
    int width = cairo_image_surface_get_width(image);
    int height = cairo_image_surface_get_height(image);
    CairoSurfacePtr copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    CairoContextPtr cr(cairo_create(copy.get()));
    // SOURCE overwrites the new surface, alpha included, instead of blending with it.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), image, 0, 0);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(copy.get());
    return copy;
}

CairoSurfacePtr colorTransformedCopy(cairo_surface_t* image, const ColorTransform& color) {
    CairoSurfacePtr copy = copySurface(image);
    // The copy is ARGB32 even for an RGB24 image, so the format check in transformSurfacePixels
    // lets it through.
    transformSurfacePixels(copy.get(), {0, 0, cairo_image_surface_get_width(copy.get()),
                                        cairo_image_surface_get_height(copy.get())},
                           color);
    return copy;
}

void transformSurfacePixels(cairo_surface_t* image, const PixelRect& area, const ColorTransform& color) {
    if (cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32 || color.isIdentity()) {
        return;
    }
    PixelRect bounds{0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
    PixelRect target = area.intersection(bounds);
    if (target.isEmpty()) {
        return;
    }
    // Pending cairo drawing must reach memory before the pixels are read.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    ChannelTables tables(color);
    for (int y = target.y; y < target.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = target.x; x < target.right(); ++x) {
            // With zero alpha there is no colour to recover, so these pixels stay as they are,
            // even under an alpha offset.
            if ((row[x] >> 24) == 0) continue;
            row[x] = premultiplied::fromArgb(tables.apply(premultiplied::toArgb(row[x])));
        }
    }
    cairo_surface_mark_dirty_rectangle(image, target.x, target.y, target.width, target.height);
}

void fillWithSurface(cairo_t* cr, cairo_surface_t* image, const Matrix& imageToUser, bool repeat,
                     bool smoothing, const ColorTransform& color) {
    // A multiplier of 0.5 is painted at alpha 0.5 and one of -1 paints nothing, but 1.5 needs the
    // copy, since paint_with_alpha cannot raise alpha.
    bool alphaOnly = color.onlyAlpha() && color.alphaMultiplier <= 1;
    double alpha = alphaOnly ? std::max(0.0, color.alphaMultiplier) : 1.0;
    if (image == nullptr || alpha == 0 || !imageToUser.invertible()) {
        // The path goes even when nothing is painted, so callers find it consumed on this route
        // too.
        cairo_new_path(cr);
        return;
    }
    CairoSurfacePtr transformed;
    if (!alphaOnly) {
        transformed = colorTransformedCopy(image, color);
        image = transformed.get();
    }
    PatternPtr pattern(cairo_pattern_create_for_surface(image));
    // A cairo pattern matrix maps user space to the pattern, the reverse of imageToUser.
    cairo_matrix_t userToImage = toCairo(imageToUser.inverted());
    cairo_pattern_set_matrix(pattern.get(), &userToImage);
    cairo_pattern_set_extend(pattern.get(), repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern.get(), smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);

    cairo_save(cr);
    cairo_set_source(cr, pattern.get());
    if (alpha >= 1) {
        cairo_fill(cr);
    } else {
        // cairo_fill takes no alpha, so the path becomes a clip for the paint; cairo_restore then
        // drops that clip and the source.
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

void paintSurface(cairo_t* cr, cairo_surface_t* image, const ColorTransform& color, bool smoothing) {
    // Cleared before the null check, so a caller's old path neither survives nor joins the
    // rectangle.
    cairo_new_path(cr);
    if (image == nullptr) {
        return;
    }
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    fillWithSurface(cr, image, Matrix::identity(), false, smoothing, color);
}

}  // namespace platform
