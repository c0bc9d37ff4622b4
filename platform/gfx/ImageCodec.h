#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {

class PixelBuffer;

// PNG and JPEG. Decoding recognises the format by its signature and gives null for
// anything it cannot read (unknown, truncated or corrupt data). A decoded image is
// transparent when the file can hold transparency (a PNG with alpha or a transparent
// colour), opaque otherwise (JPEG, PNG without alpha).
//
// A picture larger than PictureBudget's picturePixels is refused before a pixel is
// allocated, with a log line that names it (`name`, the file or address it came from).
class ImageCodec {
public:
    struct Size {
        int width = 0;
        int height = 0;
        std::uint64_t pixels() const { return std::uint64_t(width) * std::uint64_t(height); }
    };

    static std::shared_ptr<PixelBuffer> decode(const Bytes& data, std::string_view name = "a picture");
    // The size the header declares, without decoding; nothing for what decode cannot read.
    static std::optional<Size> size(const Bytes& data);
    // Opaque images are written without alpha. Empty for a released image.
    static Bytes encodePng(const PixelBuffer& image);
    // quality 1 to 100; JPEG has no alpha, so transparent pixels come out over black.
    static Bytes encodeJpeg(const PixelBuffer& image, int quality);
};

}  // namespace platform
