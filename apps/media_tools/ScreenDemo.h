#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LayoutHost.h"
#include "platform/core/Log.h"

namespace halvern::bitmapui {
class HxImageBox;
}

namespace media_tools {

// What a demo program does with its screen once the layout is built: start feeding it,
// and say when what it waits for (pictures over HTTP) has arrived.
class ScreenDemo {
public:
    virtual ~ScreenDemo() = default;
    virtual void start() = 0;
    virtual bool ready() const = 0;
};

// The component the layout built under a field's name, or null (logged) when the layout
// has none of that type.
template <class T>
std::shared_ptr<T> layoutField(const hx_layout::LayoutHost& host, const std::string& name, const std::string& program) {
    auto component = host.get(name).as<T>();
    if (!component) platform::trace("[" + program + "] the layout has no " + name);
    return component;
}

// Every image box has had its answer (a picture or a failure).
bool picturesArrived(const std::vector<std::shared_ptr<halvern::bitmapui::HxImageBox>>& boxes);

}  // namespace media_tools
