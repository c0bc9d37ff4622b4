#pragma once

#include <functional>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/core/NotificationSource.h"

namespace platform {
class DisplayObject;
class DisplayContainer;
}

namespace halvern::bitmapui {

// The resize listeners a box keeps on its children. A child stops reporting to the box
// however it leaves (removeChild, removeChildAt, removeChildren, moved to another parent),
// because the watch follows the child's own "removed" notification; onLeave then lets the
// box re-place. The children are held weakly: one freed elsewhere is simply forgotten.
class ChildResizeWatch {
public:
    explicit ChildResizeWatch(std::function<void()> onResize, std::function<void()> onLeave = {})
        : onResize_(std::move(onResize)), onLeave_(std::move(onLeave)) {}
    ChildResizeWatch(const ChildResizeWatch&) = delete;
    ChildResizeWatch& operator=(const ChildResizeWatch&) = delete;
    ~ChildResizeWatch();

    // Once per child; a second call for the same child is ignored.
    void watch(const std::shared_ptr<platform::DisplayObject>& child);
    void unwatch(const platform::DisplayObject& child);
    bool watching(const platform::DisplayObject& child) const { return listeners_.count(&child) > 0; }

private:
    struct Listeners {
        std::weak_ptr<platform::DisplayObject> child;
        platform::ListenerId resize = 0;
        platform::ListenerId removed = 0;
    };

    std::function<void()> onResize_;
    std::function<void()> onLeave_;
    std::map<const platform::DisplayObject*, Listeners> listeners_;
};

// Places a box's children one after another along one axis with the gap between them and
// returns the box's size: the sum along the axis, the largest across it.
struct LinePlacement {
    double width = 0;
    double height = 0;
    static LinePlacement place(platform::DisplayContainer& box, bool vertical, double gap);
};

// The editor's stand-in for an empty box: a 60 x 20 rectangle with a black outline.
std::shared_ptr<platform::DisplayObject> boxPlaceholder(std::uint32_t fill);

}  // namespace halvern::bitmapui
