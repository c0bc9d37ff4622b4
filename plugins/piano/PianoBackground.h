#pragma once

#include <cstdint>

#include "platform/display/Sprite.h"
#include "platform/gfx/Rect.h"

namespace plugins {

// The piano's stretchable background: a top band 115 high over the whole width, and
// below it, at (5, 100), a body 10 narrower and 340 high. Never narrower than 635. The
// parts are made when the background is first added to the stage; a width given before
// then is applied at that moment.
class PianoBackground : public platform::Sprite {
public:
    static constexpr double _topH = 115;
    static constexpr double _minW = 635;
    static constexpr double _minH = 455;

    PianoBackground();

    void resize(std::uint32_t width);
    double storedWidth() const { return width_; }
    bool built() const { return built_; }
    // Where the band and the body are, once built.
    platform::Rect band() const { return {0, 0, width_, _topH}; }
    platform::Rect body() const { return {5, 100, width_ - 10, 340}; }

private:
    void build();
    void layOut();

    double width_ = _minW;
    bool built_ = false;
};

}  // namespace plugins
