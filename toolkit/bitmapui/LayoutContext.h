#pragma once

#include <memory>
#include <string>

#include <optional>

#include "platform/io/XmlAttributes.h"
#include "platform/io/XmlElement.h"

namespace platform {
class DisplayContainer;
}

namespace halvern::bitmapui {

// What the layout reader hands to a component class while it builds one element.
struct LayoutContext {
    platform::XmlElement element;
    // The host container of the document; null when the component is built for the
    // layout editor (components with an editor mode enter it then).
    std::shared_ptr<platform::DisplayContainer> container;
    std::string projPath;    // put in front of the element's file paths
    std::string nameString;  // atlas namespace of the document

    bool forEditor() const { return container == nullptr; }
    // The element's attributes, read once for the many lookups of one build.
    const platform::XmlAttributes& attributes() const {
        if (!attributesRead) attributesRead.emplace(element);
        return *attributesRead;
    }
    mutable std::optional<platform::XmlAttributes> attributesRead{};  // see attributes()
};

}  // namespace halvern::bitmapui
