#pragma once

#include <memory>
#include <string>

namespace platform {
class DrawingContainer;
}

namespace extensions::zdev {

// The look of one toast: a rounded dark translucent box around the message in white text
// (a TextField named "message"), sized to the message, wrapped when it is wider than most
// of the stage, and scaled to the stage height. The box's origin is its top left.
class ToastView {
public:
    static std::shared_ptr<platform::DrawingContainer> make(const std::string& message, int stageWidth,
                                                  int stageHeight);
};

}  // namespace extensions::zdev
