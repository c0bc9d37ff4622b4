/*
 * A pair of doubles used as a position or an offset; equality is exact, without any rounding
 * tolerance.
 */
#pragma once

#include <cmath>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;

    double length() const { return std::hypot(x, y); }
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    bool operator==(const Point&) const = default;
};

}  // namespace platform
