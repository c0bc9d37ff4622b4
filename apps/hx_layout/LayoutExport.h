#pragma once

#include <string>

namespace platform {
class DisplayObjectContainer;
}

namespace hx_layout {

// The export of every component in a host container, in child order.
class LayoutExport {
public:
    // A layout document: a root naming the namespace, then each component's layout text.
    static std::string xml(const platform::DisplayObjectContainer& host, const std::string& nameString);
    // A JSON array of the components' records.
    static std::string json(const platform::DisplayObjectContainer& host);
    static int componentCount(const platform::DisplayObjectContainer& host);
};

}  // namespace hx_layout
