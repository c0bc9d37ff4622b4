/*
 * Adds up the larger of each filter's two reaches: (4, 2) and (3, 5) give 9.
 */
#include "platform/display/FilterReach.h"

#include <algorithm>

#include "platform/display/DisplayObject.h"

namespace platform {

double filterReach(const DisplayObject& object) {
    double reach = 0;
    for (const GlowFilter& f : object.filters()) reach += std::max(f.reach().x, f.reach().y);
    return reach;
}

}  // namespace platform
