#pragma once

namespace halvern::bitmapui {

// Something that holds resources a releasing container must free.
class IDisposeable {
public:
    virtual ~IDisposeable() = default;
    virtual void dispose() = 0;
};

}  // namespace halvern::bitmapui
