#include "platform/gfx/PixelRect.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Far beyond any buffer side, yet sums of two such values stay inside int.
constexpr double kEdgeLimit = 1 << 29;

// The first pixel whose centre lies at or after the coordinate.
int pixelEdge(double coordinate) {
    if (std::isnan(coordinate)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::ceil(coordinate - 0.5), -kEdgeLimit, kEdgeLimit));
}

}  // namespace

PixelRect PixelRect::covering(const Rect& r) {
    if (r.isEmpty() || std::isnan(r.width) || std::isnan(r.height)) {
        return {};
    }
    int left = pixelEdge(r.left());
    int top = pixelEdge(r.top());
    PixelRect result{left, top, pixelEdge(r.right()) - left, pixelEdge(r.bottom()) - top};
    return result.isEmpty() ? PixelRect{} : result;
}

PixelRect PixelRect::intersection(const PixelRect& o) const {
    int left = std::max(x, o.x);
    int top = std::max(y, o.y);
    int r = std::min(right(), o.right());
    int b = std::min(bottom(), o.bottom());
    if (r <= left || b <= top) {
        return {};
    }
    return {left, top, r - left, b - top};
}

}  // namespace platform
