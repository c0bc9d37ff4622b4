#pragma once

namespace platform {

class DisplayObject;

// Target pixels an object's filters draw past its content on each side (filters work in
// target pixels, whatever the object's scale).
double filterReach(const DisplayObject& object);
// The same for the object and everything below it: its own reach plus the largest of
// its children's.
double subtreeFilterReach(const DisplayObject& object);

}  // namespace platform
