#pragma once

#include <memory>

namespace platform {

// A shared_ptr to an object of the tree that keeps it alive while an event is on its way.
// Objects not owned by a shared_ptr (a stage on the stack) come back as a pointer that
// does not own. Internal to the display tree.
template <class T>
std::shared_ptr<T> retain(T* object) {
    if (!object) return nullptr;
    if (auto owner = object->weak_from_this().lock()) return std::shared_ptr<T>(owner, object);
    return std::shared_ptr<T>(std::shared_ptr<void>(), object);
}

}  // namespace platform
