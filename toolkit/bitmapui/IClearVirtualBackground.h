#pragma once

namespace halvern::bitmapui {

// A component that draws a placeholder background for the layout editor.
class IClearVirtualBackground {
public:
    virtual ~IClearVirtualBackground() = default;
    virtual void clearVirtualBackground() = 0;
};

}  // namespace halvern::bitmapui
