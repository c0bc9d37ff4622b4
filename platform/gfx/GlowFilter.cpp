#include "platform/gfx/GlowFilter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/PixelBuffer.h"

namespace platform {

namespace {

// Premultiplied colour channels and alpha in 0 .. 1.
struct Colour {
    float red = 0, green = 0, blue = 0, alpha = 0;
};

constexpr double kMaxBlur = 255;
constexpr int kMaxQuality = 15;

int passes(int quality) { return std::clamp(quality, 0, kMaxQuality); }

// A box of real width `blur` centred on each pixel: whole taps out to `taps - 1` and the
// outermost pair weighted by the part of a pixel the box still covers. Its weights sum
// to `blur`, so the result is normalised by it.
struct BoxKernel {
    int taps = 0;  // 0: no blur
    double edgeWeight = 0;
    double width = 1;

    explicit BoxKernel(double blur) {
        blur = std::isnan(blur) ? 0 : std::min(blur, kMaxBlur);
        if (blur <= 1) {
            return;
        }
        double half = blur / 2;
        taps = static_cast<int>(std::ceil(half - 0.5));
        edgeWeight = half - (taps - 0.5);
        width = blur;
    }
};

// A plane of alpha values in 0 .. 1.
struct AlphaPlane {
    int width;
    int height;
    std::vector<float> values;

    AlphaPlane(int w, int h, float fill) : width(w), height(h), values(std::size_t(w) * h, fill) {}
    float& at(int x, int y) { return values[std::size_t(y) * width + x]; }
    float at(int x, int y) const { return values[std::size_t(y) * width + x]; }
};

// One running-sum pass over `count` values `step` apart; beyond the ends the plane reads
// as `outside`.
void blurLine(float* first, int count, std::ptrdiff_t step, const BoxKernel& kernel, float outside,
              std::vector<double>& padded) {
    int n = kernel.taps;
    padded.assign(std::size_t(count) + 2 * n, outside);
    for (int i = 0; i < count; ++i) {
        padded[std::size_t(i) + n] = first[i * step];
    }
    double sum = 0;
    for (int i = 1; i < 2 * n; ++i) {
        sum += padded[i];
    }
    double scale = 1 / kernel.width;
    for (int x = 0; x < count; ++x) {
        double edges = padded[x] + padded[std::size_t(x) + 2 * n];
        first[x * step] = static_cast<float>((sum + kernel.edgeWeight * edges) * scale);
        sum += padded[std::size_t(x) + 2 * n] - padded[std::size_t(x) + 1];
    }
}

void blur(AlphaPlane& plane, const BoxKernel& horizontal, const BoxKernel& vertical, int count, float outside) {
    std::vector<double> padded;
    for (int pass = 0; pass < count; ++pass) {
        if (horizontal.taps > 0) {
            for (int y = 0; y < plane.height; ++y) {
                blurLine(&plane.at(0, y), plane.width, 1, horizontal, outside, padded);
            }
        }
        if (vertical.taps > 0) {
            for (int x = 0; x < plane.width; ++x) {
                blurLine(&plane.at(x, 0), plane.height, plane.width, vertical, outside, padded);
            }
        }
    }
}

Colour readPixel(std::uint32_t pixel) {
    return {float((pixel >> 16) & 0xFF) / 255, float((pixel >> 8) & 0xFF) / 255, float(pixel & 0xFF) / 255,
            float(pixel >> 24) / 255};
}

std::uint32_t writePixel(const Colour& c) {
    auto level = [](float v) { return std::uint32_t(std::clamp(std::lround(v * 255), 0L, 255L)); };
    std::uint32_t a = level(c.alpha);
    return (a << 24) | (std::min(level(c.red), a) << 16) | (std::min(level(c.green), a) << 8) |
           std::min(level(c.blue), a);
}

// Reads premultiplied pixels of a buffer and writes those of the result.
class PixelAccess {
public:
    explicit PixelAccess(const PixelBuffer& buffer) : surface_(buffer.surface()) {
        cairo_surface_flush(surface_);
        data_ = cairo_image_surface_get_data(surface_);
        stride_ = cairo_image_surface_get_stride(surface_);
    }
    std::uint32_t& at(int x, int y) const {
        return reinterpret_cast<std::uint32_t*>(data_ + std::ptrdiff_t(y) * stride_)[x];
    }

private:
    cairo_surface_t* surface_;
    unsigned char* data_;
    int stride_;
};

// One pixel of the result from the content's pixel and the blurred alpha beneath it.
Colour composite(const GlowFilter& glow, const Colour& content, float blurred) {
    float glowAlpha = float(std::clamp(std::isnan(glow.alpha) ? 0.0 : glow.alpha, 0.0, 1.0));
    float glowStrength = float(std::isnan(glow.strength) ? 0.0 : std::max(0.0, glow.strength));
    float g = std::min(1.0f, blurred * glowStrength) * glowAlpha;
    float red = float((glow.color >> 16) & 0xFF) / 255;
    float green = float((glow.color >> 8) & 0xFF) / 255;
    float blue = float(glow.color & 0xFF) / 255;
    if (glow.inner) {
        // Kept inside the content and laid over it.
        float kept = g * content.alpha;
        float below = glow.knockout ? 0 : 1 - g;
        return {red * kept + content.red * below, green * kept + content.green * below,
                blue * kept + content.blue * below, glow.knockout ? kept : content.alpha};
    }
    // Under the content: only where the content lets it through.
    float shown = g * (1 - content.alpha);
    float above = glow.knockout ? 0 : 1;
    return {red * shown + content.red * above, green * shown + content.green * above,
            blue * shown + content.blue * above, shown + content.alpha * above};
}

}  // namespace

Point GlowFilter::reach() const {
    auto side = [this](double blur) {
        BoxKernel kernel(blur);
        return kernel.taps == 0 ? 0.0 : std::ceil(kernel.width / 2 * passes(quality));
    };
    return {side(blurX), side(blurY)};
}

GlowFilter::Result GlowFilter::apply(const PixelBuffer& content) const {
    if (content.released()) {
        return {};
    }
    BoxKernel horizontal(blurX);
    BoxKernel vertical(blurY);
    int count = passes(quality);
    // The glow ends at reach(); the planes get room for each pass's whole support so that
    // nothing is cut between passes.
    Point outerReach = inner ? Point{} : reach();
    int marginX = std::max(int(outerReach.x), horizontal.taps * count);
    int marginY = std::max(int(outerReach.y), vertical.taps * count);
    int width = content.width();
    int height = content.height();

    // The glow's source: the content's alpha, or for an inner glow its inverse, with the
    // outside of the content counting as empty (inverse: full).
    float outside = inner ? 1.0f : 0.0f;
    AlphaPlane plane(width + 2 * marginX, height + 2 * marginY, outside);
    PixelAccess in(content);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float a = float(in.at(x, y) >> 24) / 255;
            plane.at(x + marginX, y + marginY) = inner ? 1 - a : a;
        }
    }
    blur(plane, horizontal, vertical, count, outside);

    int reachX = int(outerReach.x);
    int reachY = int(outerReach.y);
    auto image = std::make_shared<PixelBuffer>(width + 2 * reachX, height + 2 * reachY, true, 0);
    PixelAccess out(*image);
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            int cx = x - reachX;
            int cy = y - reachY;
            bool inContent = cx >= 0 && cy >= 0 && cx < width && cy < height;
            Colour c = inContent ? readPixel(in.at(cx, cy)) : Colour{};
            out.at(x, y) = writePixel(composite(*this, c, plane.at(cx + marginX, cy + marginY)));
        }
    }
    image->markDirty();
    return {image, {-double(reachX), -double(reachY)}};
}

}  // namespace platform
