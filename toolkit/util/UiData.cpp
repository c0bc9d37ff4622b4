/*
 * Cuts one picture out of an atlas into its own pixel buffer and reads its type, path and cut
 * values. The size is checked and the buffer allocated first, so a rejected element returns before
 * any of those are read.
 */
#include "toolkit/util/UiData.h"

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/XmlElement.h"

namespace halvern::util {

void UiData::format(const platform::PixelBuffer& atlas, const platform::XmlElement& res,
                    std::string nameString) {
    // Stored ahead of the size check, so a rejected entry still carries it.
    nameString_ = std::move(nameString);
    std::int32_t w = res.int32Attribute("w");
    std::int32_t h = res.int32Attribute("h");
    if (w <= 0 || h <= 0) {
        platform::trace("[UiData] 无效的ui配置数据， " + res.attribute("name"));
        return;
    }
    try {
        bitmapData = std::make_shared<platform::PixelBuffer>(w, h, true, 0);
    } catch (const platform::Error&) {
        // Larger than any pixel buffer can be: as unusable as a size of 0.
        platform::trace("[UiData] 无效的ui配置数据， " + res.attribute("name"));
        return;
    }
    // The source area in the atlas: posx 64, posy 32, w 16, h 8 takes columns 64 to 79 and rows 32
    // to 39, which land at 0,0 in the new buffer.
    platform::Rect area{res.numberAttribute("posx"), res.numberAttribute("posy"), double(w), double(h)};
    bitmapData->copyPixels(atlas, area, platform::Point{0, 0}, true);
    type_ = res.uint32Attribute("type");
    name_ = res.attribute("path");
    data = {res.int32Attribute("cutx1"), res.int32Attribute("cuty1"), res.int32Attribute("cutx2"),
            res.int32Attribute("cuty2")};
}

}  // namespace halvern::util
