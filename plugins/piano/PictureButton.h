#pragma once

#include <memory>
#include <string>

#include "platform/display/Sprite.h"

namespace plugins {

// A button that shows one of the piano's pictures at its natural size and is clicked
// like any sprite.
class PictureButton : public platform::Sprite {
public:
    explicit PictureButton(const std::string& picture, std::string name = {});
};

}  // namespace plugins
