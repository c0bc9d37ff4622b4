#pragma once

#include "platform/gfx/Point.h"

namespace platform {

// An axis-aligned rectangle; width or height of zero or less is empty.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool contains(Point p) const { return contains(p.x, p.y); }

    // The common part; an empty rectangle at 0,0 when they do not meet.
    Rect intersection(const Rect& o) const;
    bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
    // The smallest rectangle holding both; an empty one counts as nothing.
    Rect unite(const Rect& o) const;
    Rect offset(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    // The smallest rectangle of whole pixels that holds this one.
    Rect roundedOut() const;
    Rect inflate(double dx, double dy) const { return {x - dx, y - dy, width + 2 * dx, height + 2 * dy}; }

    bool operator==(const Rect&) const = default;
};

}  // namespace platform
