#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/PixelRect.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// The one place where an image surface is painted through a colour transform. Pixel
// buffers use it to draw themselves; the display renderer uses it for bitmaps and image
// fills, so that both treat colour, smoothing and edges the same way.
//
// How colour is applied: the identity paints the image as it is; a transform that only
// scales alpha (by at most 1) is cairo's paint_with_alpha; any other transform is applied
// to a copy of the image, pixel by pixel on unpremultiplied colour (as
// ColorTransform::apply does), and the copy is painted. The transform therefore acts on
// the image's own pixels, so an offset colours the whole image rectangle but nothing
// outside it.
//
// Smoothing off samples the nearest pixel (CAIRO_FILTER_NEAREST); on, bilinear, with box
// filtering when strongly reduced (CAIRO_FILTER_GOOD). The images are ARGB32 or RGB24
// cairo image surfaces.
namespace platform {

struct ColorTransform;
struct Matrix;

// Owning handles: a cairo object released when its handle goes.
struct CairoDeleter {
    void operator()(cairo_t* cr) const noexcept;
    void operator()(cairo_surface_t* surface) const noexcept;
};
using CairoContextPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoDeleter>;

// Paints the image with its top-left corner at 0,0 of cr's current transform, covering
// exactly the image's rectangle in user space: the edges are the geometry's (sharp when
// they fall on pixel boundaries, antialiased when rotated), never a fade to transparent,
// even when smoothing scales the image up. Uses cr's operator and clip. Replaces cr's
// current path and leaves none.
void paintSurface(cairo_t* cr, cairo_surface_t* image, const ColorTransform& color, bool smoothing);

// Fills cr's current path (with cr's fill rule, operator and clip) with the image placed
// in user space by imageToUser. repeat tiles the image; otherwise the edge pixels extend
// outward, so a fill larger than the image shows its border colours stretched. Consumes
// the path, as cairo_fill does. A non-invertible placement paints nothing.
void fillWithSurface(cairo_t* cr, cairo_surface_t* image, const Matrix& imageToUser, bool repeat,
                     bool smoothing, const ColorTransform& color);

// Sets cr's source to the 0xRRGGBB colour at the alpha (clamped to 0..1).
void setSourceColor(cairo_t* cr, std::uint32_t rgb, double alpha = 1);

// A new ARGB32 image surface holding the image's pixels.
CairoSurfacePtr copySurface(cairo_surface_t* image);
// A new ARGB32 image surface holding the image's pixels through the colour transform;
// callers that paint the same image and transform often may keep it and paint it plainly.
CairoSurfacePtr colorTransformedCopy(cairo_surface_t* image, const ColorTransform& color);
// Applies the colour transform in place to the drawn pixels of the area (clipped to the
// image) of an ARGB32 image surface; other formats are left alone.
void transformSurfacePixels(cairo_surface_t* image, const PixelRect& area, const ColorTransform& color);

}  // namespace platform
