#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolkitTest.h"

namespace platform {
class DisplayObject;
class PixelBuffer;
}  // namespace platform

namespace halvern::bitmapui::testing {

// A picture whose every pixel has its own colour: red = x, green = y, opaque (x, y < 256).
std::shared_ptr<platform::PixelBuffer> patterned(int w, int h);
std::uint32_t patternAt(int x, int y);

// Along one axis, the source coordinate a target coordinate shows when the source's
// leading and trailing spans keep their pixels and the middle span is tiled between them.
int tiledSource(int t, int lead, int middle, int trail, int target);
// The same for a mirrored frame: the trailing end is the leading span reflected.
int mirroredSource(int t, int lead, int middle, int target);
// Every pixel of shown is the pattern at (mapX(x), mapY(y)); reports the first that is not.
::testing::AssertionResult showsPattern(const platform::PixelBuffer& shown, const std::function<int(int)>& mapX,
                                        const std::function<int(int)>& mapY);

// The object and its children drawn into a transparent w x h buffer.
std::shared_ptr<platform::PixelBuffer> rendered(const platform::DisplayObject& object, int w, int h);

// A toolkit test with skins: atlas entries made from pictures, and picture files.
class SkinTest : public ToolkitTest {
protected:
    // The atlas registry keeps its ready callback between tests; a stale one is dropped.
    void SetUp() override;
    struct Picture {
        std::string path;
        std::shared_ptr<platform::PixelBuffer> image;
        std::array<std::int32_t, 4> cuts{};
    };
    // Packs the pictures into one atlas image (stacked top to bottom) under the namespace.
    static void addAtlas(const std::string& nameString, const std::vector<Picture>& pictures);
    // Writes the picture as a PNG file under the application directory.
    void writePng(const std::string& relative, const platform::PixelBuffer& image) const;
};

}  // namespace halvern::bitmapui::testing
