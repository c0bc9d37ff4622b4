#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/io/XmlElement.h"

namespace platform {

// The attributes of one element as they are now, read once for a reader that asks for many
// of them by name (a layout element is asked for every attribute its class knows, most of
// them absent). Keeps the element's document alive; good while the element is unchanged.
class XmlAttributes {
public:
    explicit XmlAttributes(const XmlElement& element);

    // "" when absent.
    std::string_view get(std::string_view name) const;
    bool has(std::string_view name) const;

private:
    const std::pair<std::string_view, std::string_view>* find(std::string_view name) const;

    XmlElement element_;
    std::vector<std::pair<std::string_view, std::string_view>> entries_;  // in document order
};

}  // namespace platform
