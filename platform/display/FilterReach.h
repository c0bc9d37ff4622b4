#pragma once

namespace platform {

class DisplayObject;

// Target pixels an object's filters draw past its content on each side (filters work in
// target pixels, whatever the object's scale). DisplayObject::subtreeFilterReach gives the
// same for a whole subtree.
double filterReach(const DisplayObject& object);

}  // namespace platform
