#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {
class PixelBuffer;
class XmlDocument;
}  // namespace platform

namespace halvern::util {
class UiData;
}

namespace halvern::manager {

// The atlas registry: pictures keyed by namespace + "_" + path. An atlas arrives in two
// halves, the description (conf) and the image (bitmapdata), in either order; when both
// are there the pictures are cut out and the ready callback is told.
class UiResource {
public:
    using Library = std::map<std::string, std::shared_ptr<util::UiData>, std::less<>>;

    // The toolkit context's registry (defined with ToolkitContext, which owns it).
    static UiResource& me();

    UiResource();
    UiResource(const UiResource&) = delete;
    UiResource& operator=(const UiResource&) = delete;
    ~UiResource();

    // A function value, called with (namespace, sub-atlas name) after each build; if that
    // call throws, again with the namespace alone. Discards any half-received atlas.
    void ready(platform::Value callback);
    // The description as XML text; unparsable text is logged and changes nothing.
    void conf(std::string_view text);
    // The atlas image (null is ignored).
    void bitmapdata(std::shared_ptr<platform::PixelBuffer> image);

    // The entry for the path in the namespace, or null.
    std::shared_ptr<util::UiData> getUiData(std::string_view name, std::string_view nameString) const;
    const Library& lib() const { return lib_; }

private:
    void build();
    void callReady(std::string nameString, std::string subUIResource);

    Library lib_;
    std::unique_ptr<platform::XmlDocument> conf_;
    std::shared_ptr<platform::PixelBuffer> resource_;
    platform::Value ready_;
    std::string namespace_;
    std::string subUIResource_;
};

}  // namespace halvern::manager
