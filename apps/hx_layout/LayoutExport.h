#pragma once

#include <string>

namespace platform {
class DisplayContainer;
}

namespace hx_layout {

// The export of every component in a host container, in child order.
class LayoutExport {
public:
    // A layout document: a root naming the namespace, then each component's layout text.
    static std::string xml(const platform::DisplayContainer& host, const std::string& nameString);
    // A JSON array of the components' records.
    static std::string json(const platform::DisplayContainer& host);
    static int componentCount(const platform::DisplayContainer& host);
};

}  // namespace hx_layout
