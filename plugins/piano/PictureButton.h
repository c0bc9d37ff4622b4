#pragma once

#include <memory>
#include <string>

#include "platform/display/DrawingContainer.h"

namespace plugins::piano {

// A button that shows one of the piano's pictures at its natural size and is clicked
// like any container.
class PictureButton : public platform::DrawingContainer {
public:
    explicit PictureButton(const std::string& picture, std::string name = {});
};

}  // namespace plugins::piano
