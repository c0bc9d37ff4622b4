#pragma once

#include <cstdint>
#include <memory>

#include "platform/display/DrawingContainer.h"

namespace halvern::bitmapui {
class HxMirrorBox;
class HxMirrorLoop;
}  // namespace halvern::bitmapui

namespace plugins::piano {

// The piano's stretchable background: a top band 115 high over the whole width (a mirror
// loop of the picture BitmapBg cut at 35), and below it, at (5, 100), a body 10 narrower
// and 340 high (a mirror box of BitmapBg2 with the corner cuts 7 and 7). Never narrower than 635. The
// parts are made when the background is first added to the stage; a width given before
// then is applied at that moment.
class PianoBackground : public platform::DrawingContainer {
public:
    static constexpr double _topH = 115;
    static constexpr double _minW = 635;
    static constexpr double _minH = 455;

    PianoBackground();

    void resize(std::uint32_t width);
    double storedWidth() const { return width_; }
    bool built() const { return built_; }
    // The band and the body, once built.
    const std::shared_ptr<halvern::bitmapui::HxMirrorLoop>& band() const { return band_; }
    const std::shared_ptr<halvern::bitmapui::HxMirrorBox>& body() const { return body_; }

private:
    void build();
    void layOut();

    std::shared_ptr<halvern::bitmapui::HxMirrorLoop> band_;
    std::shared_ptr<halvern::bitmapui::HxMirrorBox> body_;
    double width_ = _minW;
    bool built_ = false;
};

}  // namespace plugins::piano
