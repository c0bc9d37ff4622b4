/*
 * Builds, chains and inverts 2×3 affine transforms and finds the bounds of transformed rectangles.
 * All results are new values; no matrix is changed in place.
 */
#include "platform/gfx/Matrix.h"

#include <algorithm>
#include <cmath>

namespace platform {

Matrix Matrix::rotation(double radians) {
    double cos = std::cos(radians);
    double sin = std::sin(radians);
    return {cos, sin, -sin, cos, 0, 0};
}

// scaleX multiplies the first column and scaleY the second, so scaling precedes the turn: with
// scaleX 2 and a quarter turn, (1, 0) goes to about (0, 2) before dx and dy are added.
Matrix Matrix::box(double scaleX, double scaleY, double radians, double dx, double dy) {
    double cos = std::cos(radians);
    double sin = std::sin(radians);
    return {scaleX * cos, scaleX * sin, -scaleY * sin, scaleY * cos, dx, dy};
}

// The other matrix also acts on this one's translation: a shift by 10 followed by scaling by 2
// gives tx = 2 · 10 + 0 = 20.
Matrix Matrix::then(const Matrix& o) const {
    return {o.a * a + o.c * b,       o.b * a + o.d * b,       o.a * c + o.c * d,
            o.b * c + o.d * d,       o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
}

bool Matrix::invertible() const {
    double det = a * d - b * c;
    // NaN passes the comparison with 0, so the finite test is what rejects it.
    return det != 0 && std::isfinite(det) && std::isfinite(tx) && std::isfinite(ty);
}

Matrix Matrix::inverted() const {
    if (!invertible()) {
        return identity();
    }
    double det = a * d - b * c;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect Matrix::apply(const Rect& r) const {
    Point corners[] = {apply(Point{r.left(), r.top()}), apply(Point{r.right(), r.top()}),
                       apply(Point{r.left(), r.bottom()}), apply(Point{r.right(), r.bottom()})};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace platform
