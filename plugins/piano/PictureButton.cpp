/*
 * Builds a button from one picture, whose name both selects the image and labels the bitmap child,
 * separately from the button's own name.
 */
#include "plugins/piano/PictureButton.h"

#include "platform/display/Bitmap.h"
#include "plugins/piano/PianoMedia.h"

namespace plugins::piano {

PictureButton::PictureButton(const std::string& picture, std::string name) {
    setName(std::move(name));
    setButtonMode(true);
    auto image = std::make_shared<platform::Bitmap>(PianoMedia::picture(picture));
    image->setName(picture);
    addChild(image);
}

}  // namespace plugins::piano
