/*
 * Works on rectangles by their edges: a result is found as left, top, right and bottom, then
 * turned back into origin and size.
 */
#include "platform/gfx/Rect.h"

#include <algorithm>
#include <cmath>

namespace platform {

Rect Rect::intersection(const Rect& o) const {
    double l = std::max(left(), o.left());
    double t = std::max(top(), o.top());
    double r = std::min(right(), o.right());
    double b = std::min(bottom(), o.bottom());
    // Rectangles that only share an edge give r == l or b == t and do not meet.
    if (isEmpty() || o.isEmpty() || r <= l || b <= t) {
        return {};
    }
    return {l, t, r - l, b - t};
}

Rect Rect::unite(const Rect& o) const {
    if (o.isEmpty()) {
        return isEmpty() ? Rect{} : *this;
    }
    if (isEmpty()) {
        return o;
    }
    double l = std::min(left(), o.left());
    double t = std::min(top(), o.top());
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
}

// A width of 1 at x 0.5 spans 0 to 2, so it becomes 2.
Rect Rect::roundedOut() const {
    double x1 = std::floor(x), y1 = std::floor(y);
    return {x1, y1, std::ceil(right()) - x1, std::ceil(bottom()) - y1};
}

}  // namespace platform
