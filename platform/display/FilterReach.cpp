#include "platform/display/FilterReach.h"

#include <algorithm>

#include "platform/display/DisplayContainer.h"

namespace platform {

double filterReach(const DisplayObject& object) {
    double reach = 0;
    for (const GlowFilter& f : object.filters()) reach += std::max(f.reach().x, f.reach().y);
    return reach;
}

double subtreeFilterReach(const DisplayObject& object) {
    double below = 0;
    if (const auto* container = dynamic_cast<const DisplayContainer*>(&object)) {
        for (const auto& child : container->children()) below = std::max(below, subtreeFilterReach(*child));
    }
    return filterReach(object) + below;
}

}  // namespace platform
