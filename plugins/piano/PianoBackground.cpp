/*
 * Makes a band and a body from two pictures when first put on the stage, and sizes both from one
 * stored width. Until then resize() only stores the width, because the parts that layOut() works
 * on do not exist yet.
 */
#include "plugins/piano/PianoBackground.h"

#include <algorithm>

#include "platform/core/Event.h"
#include "platform/display/DisplayEvent.h"
#include "platform/gfx/PixelBuffer.h"
#include "plugins/piano/PianoMedia.h"
#include "toolkit/bitmapui/HxMirrorBox.h"
#include "toolkit/bitmapui/HxMirrorLoop.h"

namespace plugins::piano {

PianoBackground::PianoBackground() {
    addEventListener(platform::DisplayEvent::ADDED_TO_STAGE, [this](platform::Event& event) {
        // Events whose target is another object are passed over, and built_ keeps a second adding
        // from making the parts twice.
        if (event.target() == this && !built_) build();
    });
}

void PianoBackground::resize(std::uint32_t width) {
    width_ = std::max(double(width), _minW);
    if (built_) layOut();
}

void PianoBackground::build() {
    using namespace halvern::bitmapui;
    built_ = true;
    std::optional<HxComponent::ResourceList> bandSkin, bodySkin;
    // A picture that cannot be had leaves its skin empty; the part is made all the same, so
    // layOut() finds both pointers set.
    if (const auto picture = PianoMedia::picture("BitmapBg")) bandSkin = HxMirrorLoop::makeResource(*picture, 35);
    if (const auto picture = PianoMedia::picture("BitmapBg2")) bodySkin = HxMirrorBox::makeResource(*picture, 7, 7);
    band_ = std::make_shared<HxMirrorLoop>(bandSkin, 35, HxMirrorLoop::XLOOP);
    band_->setName("band");
    body_ = std::make_shared<HxMirrorBox>(bodySkin);
    body_->setName("body");
    body_->setX(5);
    body_->setY(100);
    addChild(band_);
    addChild(body_);
    layOut();
}

void PianoBackground::layOut() {
    band_->setSize(std::uint32_t(width_), std::uint32_t(_topH));
    // With width_ at least 635 this is never below 625, so the unsigned cast gets no negative
    // value.
    body_->setSize(std::uint32_t(width_ - 10), 340);
}

}  // namespace plugins::piano
