#pragma once

#include <memory>

namespace platform {
class PixelBuffer;
}

namespace plugins::convex_lens {

// The bench's pictures, embedded in the module (drawn at build time): the candle (27
// wide), the rail, the lens (19 wide) and the candle's image. Decoded on each call.
struct LensPictures {
    static std::shared_ptr<platform::PixelBuffer> candle();
    static std::shared_ptr<platform::PixelBuffer> rail();
    static std::shared_ptr<platform::PixelBuffer> lens();
    static std::shared_ptr<platform::PixelBuffer> candleImage();
};

}  // namespace plugins::convex_lens
