// A movie descriptor (any text) played over a small sheet: unparsable or strange
// descriptors show nothing or a frame cut inside the buffer, never a fault.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/HxReel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    auto reel = std::make_shared<halvern::bitmapui::HxReel>();
    reel->setupResAndJson(std::make_shared<platform::PixelBuffer>(64, 16, true, 0x80FF0000),
                          std::string(fuzzing::textOf(data, size)));
    if (const auto& frame = reel->shower()->bitmapData()) (void)frame->getPixel32(0, 0);
    return 0;
}
