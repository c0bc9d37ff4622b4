#pragma once

#include <memory>

#include "platform/core/Value.h"

namespace platform {

class PixelBuffer;

// PNG and JPEG. Decoding recognises the format by its signature and gives null for
// anything it cannot read (unknown, truncated or corrupt data). A decoded image is
// transparent when the file can hold transparency (a PNG with alpha or a transparent
// colour), opaque otherwise (JPEG, PNG without alpha).
class ImageCodec {
public:
    static std::shared_ptr<PixelBuffer> decode(const Bytes& data);
    // Opaque images are written without alpha. Empty for a released image.
    static Bytes encodePng(const PixelBuffer& image);
    // quality 1 to 100; JPEG has no alpha, so transparent pixels come out over black.
    static Bytes encodeJpeg(const PixelBuffer& image, int quality);
};

}  // namespace platform
