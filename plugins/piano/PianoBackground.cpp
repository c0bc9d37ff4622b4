#include "plugins/piano/PianoBackground.h"

#include <algorithm>

#include "platform/core/Event.h"
#include "platform/display/DisplayEvent.h"

namespace plugins {

PianoBackground::PianoBackground() {
    addEventListener(platform::DisplayEvent::ADDED_TO_STAGE, [this](platform::Event& event) {
        if (event.target() == this && !built_) build();
    });
}

void PianoBackground::resize(std::uint32_t width) {
    width_ = std::max(double(width), _minW);
    if (built_) layOut();
}

void PianoBackground::build() {
    built_ = true;
    layOut();
}

void PianoBackground::layOut() {}

}  // namespace plugins
