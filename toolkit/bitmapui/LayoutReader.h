#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Value.h"
#include "toolkit/bitmapui/LayoutContext.h"

namespace platform {
class DisplayContainer;
class XmlElement;
}  // namespace platform

namespace halvern::bitmapui {

class ComponentSchema;
class HxComponent;

// Builds screens from layout documents: one document at a time (later requests wait in
// order), its root configuring the host container, one component per child element by the
// dispatch table, HxInclude one level deep, and a faulty element failing the whole document
// (its callback dropped, the components placed so far kept). HxComponent's static
// operations are its public face, and are defined with the reader.
class LayoutReader {
public:
    using IncludeHandler = std::function<void(const platform::XmlElement& root)>;

    LayoutReader() = delete;

    static void getComponentByURL(const std::string& url,
                                  std::shared_ptr<platform::DisplayContainer> container,
                                  std::function<void()> onComplate, bool cached = false);
    // Null for HxInclude (which has requested its document), HxLib and unknown names.
    static std::shared_ptr<HxComponent> getCompoentByXML(const platform::XmlElement& xml,
                                                         std::shared_ptr<platform::DisplayContainer> container,
                                                         const std::string& projPath = "",
                                                         const std::string& nameString = "");
    static void setIncludeParser(IncludeHandler parser);

    // --- dispatch table: element name -> component class. The toolkit's elements are
    // listed in LayoutReader.cpp; a program may add its own.
    static void registerElement(const std::string& elementName, const ComponentSchema& schema);
    static const ComponentSchema* elementSchema(std::string_view elementName);

    // --- state
    static bool busy();
    static std::size_t waitingRequests();
    static bool autoFix();  // of the last document whose container had _autoFix
    // Drops the document being built, the wait list and the auto-fix flag (for programs and
    // tests that start over; the step loader is reset separately).
    static void reset();

    // --- child elements of containers (HxWindow, HxMirrorBox, HxButtonGroup)
    // Builds each child element into the parent (through IHxContainer when it is one) and
    // hands it to the registered editor; a child that builds nothing throws platform::Error.
    static void buildChildren(HxComponent& parent, const LayoutContext& context);
};

}  // namespace halvern::bitmapui
