#pragma once

#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

namespace platform {

// A 2×3 affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix identity() { return {}; }
    static Matrix translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Matrix rotation(double radians);
    // Scale, then rotate, then translate.
    static Matrix box(double scaleX, double scaleY, double radians, double dx, double dy);

    // This transform followed by other: (then(other))(p) == other(this(p)).
    Matrix then(const Matrix& other) const;
    // The inverse; the identity when this one cannot be inverted.
    Matrix inverted() const;
    bool invertible() const;

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Point applyDelta(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // The bounds of the transformed rectangle.
    Rect apply(const Rect& r) const;

    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    bool operator==(const Matrix&) const = default;
};

}  // namespace platform
