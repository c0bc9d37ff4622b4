#pragma once

#include <cstdint>
#include <memory>

namespace platform {
class PixelBuffer;
}

namespace scene_viewer {

// Images the scene is made of, generated in code so the viewer needs no files.
class Patterns {
public:
    // cells × cells squares of cellSize pixels, alternating two ARGB colours.
    static std::shared_ptr<platform::PixelBuffer> checker(int cells, int cellSize, std::uint32_t first,
                                                          std::uint32_t second);
    // width × height from the top colour to the bottom colour (ARGB).
    static std::shared_ptr<platform::PixelBuffer> verticalGradient(int width, int height, std::uint32_t top,
                                                                   std::uint32_t bottom);
    // A few pixels of saturated hues whose mixing shows off smooth scaling.
    static std::shared_ptr<platform::PixelBuffer> hueSwatch(int width, int height);
};

}  // namespace scene_viewer
