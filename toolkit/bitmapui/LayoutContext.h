#pragma once

#include <memory>
#include <string>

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
};

}  // namespace halvern::bitmapui
