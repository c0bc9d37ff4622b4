/*
 * Forwards drawing, bounds and hit testing to the shape's own Graphics, whose change listener
 * calls touch() on the object.
 */
#include "platform/display/Shape.h"

#include "platform/core/MemberTable.h"

namespace platform {

Shape::Shape() {
    graphics_.setChangeListener([this] { touch(); });
}

void Shape::renderContent(cairo_t* cr, double alpha, bool smoothing) const { graphics_.draw(cr, alpha, smoothing); }

std::optional<Rect> Shape::contentBounds(bool includeStrokes) const { return graphics_.bounds(includeStrokes); }

bool Shape::hitTestContent(Point local) const { return graphics_.hitTest(local); }

const MemberTable& Shape::classMembers() {
    // Adds no members; the table names the class and chains to DisplayObject's.
    static const MemberTableOf<Shape> table("Shape", &DisplayObject::classMembers());
    return table;
}

}  // namespace platform
