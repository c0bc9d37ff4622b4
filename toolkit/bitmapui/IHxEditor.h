#pragma once

#include <memory>

namespace halvern::bitmapui {

class HxComponent;

// The layout editor: it subscribes its handlers to the components handed to it.
class IHxEditor {
public:
    virtual ~IHxEditor() = default;
    virtual void configListener(const std::shared_ptr<HxComponent>& target) = 0;
    virtual void unconfigListener(const std::shared_ptr<HxComponent>& target) = 0;
};

}  // namespace halvern::bitmapui
