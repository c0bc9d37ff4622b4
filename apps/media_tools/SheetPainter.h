#pragma once

#include <memory>

namespace platform {
class PixelBuffer;
}

namespace media_tools {

// Paints the example sheets, so that the examples need no binary picture in the
// repository: a spinning coin for movies and a walking figure for characters.
class SheetPainter {
public:
    // frames cells in one row; the coin narrows and widens as it turns.
    static std::shared_ptr<platform::PixelBuffer> coin(int frames, int cellW, int cellH);
    // One row per facing direction (Down, LeftDown, Left, LeftUp, Up, then for eight rows
    // RightUp, Right, RightDown); the figure's nose points that way and its legs swing.
    static std::shared_ptr<platform::PixelBuffer> walker(int rows, int frames, int cellW, int cellH);
    // Ten seven-segment digits "0" to "9" side by side, for bitmap numbers.
    static std::shared_ptr<platform::PixelBuffer> digits(int cellW, int cellH);
    // A small landscape whose colours vary with the variant, for image boxes.
    static std::shared_ptr<platform::PixelBuffer> picture(int w, int h, int variant);
};

}  // namespace media_tools
