#pragma once

#include <memory>

namespace halvern::ui {

class IProBindingSupport;

// A layout's host container that collects the bound texts the layout reader finds.
class IProBindingContainer {
public:
    virtual ~IProBindingContainer() = default;
    virtual void addBinder(const std::shared_ptr<IProBindingSupport>& binder) = 0;
};

}  // namespace halvern::ui
