#pragma once

#include <memory>

namespace platform {
class DisplayObject;
}

namespace halvern::bitmapui {

// A component that holds other components; the layout reader adds built children through
// it, so a container can refuse the ones it cannot hold.
class IHxContainer {
public:
    virtual ~IHxContainer() = default;
    virtual std::shared_ptr<platform::DisplayObject> addChild(std::shared_ptr<platform::DisplayObject> child) = 0;
};

}  // namespace halvern::bitmapui
