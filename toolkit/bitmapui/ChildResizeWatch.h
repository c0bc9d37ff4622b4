#pragma once

#include <functional>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/core/EventDispatcher.h"

namespace platform {
class DisplayObject;
class DisplayObjectContainer;
}

namespace halvern::bitmapui {

// The resize listeners a box keeps on its children, so that a removed child stops
// reporting to it and a child added twice is listened to once.
class ChildResizeWatch {
public:
    explicit ChildResizeWatch(std::function<void()> onResize) : onResize_(std::move(onResize)) {}
    ChildResizeWatch(const ChildResizeWatch&) = delete;
    ChildResizeWatch& operator=(const ChildResizeWatch&) = delete;
    ~ChildResizeWatch();

    void watch(platform::DisplayObject& child);
    void unwatch(platform::DisplayObject& child);

private:
    std::function<void()> onResize_;
    std::map<platform::DisplayObject*, platform::ListenerId> listeners_;
};

// Places a box's children one after another along one axis with the gap between them and
// returns the box's size: the sum along the axis, the largest across it.
struct LinePlacement {
    double width = 0;
    double height = 0;
    static LinePlacement place(platform::DisplayObjectContainer& box, bool vertical, double gap);
};

// The editor's stand-in for an empty box: a 60 x 20 rectangle with a black outline.
std::shared_ptr<platform::DisplayObject> boxPlaceholder(std::uint32_t fill);

}  // namespace halvern::bitmapui
