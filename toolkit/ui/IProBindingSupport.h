#pragma once

namespace halvern::ui {

// Something shown from a bound property (a text bound in a layout) that refreshes itself
// from the binding source.
class IProBindingSupport {
public:
    virtual ~IProBindingSupport() = default;
    virtual void update() = 0;
};

}  // namespace halvern::ui
