#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/bitmapui/HxComponent.h"

namespace platform {
class Shape;
}

namespace halvern::bitmapui {

// What the two bars along one axis share (HxMirrorLoop, HxLoop): the mode, the recorded
// skin path and namespace, the fixed dimension across the axis, and the three shapes
// (start piece, tiled middle, end piece) refilled on each draw.
class LoopBar : public HxComponent {
public:
    static constexpr std::uint32_t XLOOP = 0;
    static constexpr std::uint32_t YLOOP = 1;

    std::uint32_t workMode() const { return workMode_; }
    const std::string& respath() const { return respath_; }
    const std::string& nameString() const { return nameString_; }
    // Stores the pieces and fixes the dimension across the axis; no drawing.
    void setup(ResourceList res) override;

    // Throws platform::Error "Not supported loop mode." for anything but XLOOP and YLOOP.
    static void checkMode(std::uint32_t mode);

protected:
    // Draws the start piece, the middle tiled over what is left, and the end piece.
    void drawBar(const std::shared_ptr<platform::PixelBuffer>& end, bool mirrorEnd, bool shapesAtBottom);
    void recordSkin(const std::string& respath, const std::string& nameString);

    std::uint32_t workMode_ = XLOOP;
    std::string respath_;     // $respath
    std::string nameString_;  // $nameString

private:
    std::shared_ptr<platform::Shape> starter_, looper_, ender_;
};

}  // namespace halvern::bitmapui
