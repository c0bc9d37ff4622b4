// ImageCodec::decode on any bytes: null or a picture; a picture encodes and decodes again.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const auto image = platform::ImageCodec::decode(fuzzing::bytesOf(data, size));
    // Null is an accepted answer for bytes that are no picture, so the input ends here.
    if (!image) return 0;
    // Must come before the pixel read below: a zero width would make its last column -1.
    fuzzing::require(image->width() > 0 && image->height() > 0, "a decoded picture has pixels");
    (void)image->getPixel32(image->width() - 1, image->height() - 1);

    const auto again = platform::ImageCodec::decode(platform::ImageCodec::encodePng(*image));
    fuzzing::require(again && again->width() == image->width() && again->height() == image->height(),
                     "a decoded picture written as PNG reads back at its size");
    // The size check guards data[0]. The remainder is 0 to 99, so the quality passed is 1 to 100;
    // a byte of 255 gives 56.
    if (size > 0) (void)platform::ImageCodec::encodeJpeg(*image, 1 + data[0] % 100);
    return 0;
}
