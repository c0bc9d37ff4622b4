/*
 * Converts between a flat, row-major list of pixels and a PixelBuffer, so a test can give its
 * input and compare its result as plain vectors.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/PixelBuffer.h"

namespace platform::testing {

// A buffer built from, and read back as, unpremultiplied pixels in row order.
inline std::shared_ptr<PixelBuffer> bufferOf(int width, int height, const std::vector<std::uint32_t>& argb,
                                             bool transparent = true) {
    auto buffer = std::make_shared<PixelBuffer>(width, height, transparent, 0);
    // The index runs along a row before moving down: with width 3, i = 4 is x = 1, y = 1. argb
    // must hold at least width * height entries, as the indexing is unchecked.
    for (int i = 0; i < width * height; ++i) {
        buffer->setPixel32(i % width, i / width, argb[std::size_t(i)]);
    }
    return buffer;
}

inline std::vector<std::uint32_t> pixelsOf(const PixelBuffer& buffer) {
    std::vector<std::uint32_t> result;
    for (int y = 0; y < buffer.height(); ++y) {
        for (int x = 0; x < buffer.width(); ++x) {
            result.push_back(buffer.getPixel32(x, y));
        }
    }
    return result;
}

// The mask drops the channels above the chosen one: 0x80FF0000 gives 255 at shift 16 and 128 at
// shift 24.
inline int channelOf(std::uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

}  // namespace platform::testing
