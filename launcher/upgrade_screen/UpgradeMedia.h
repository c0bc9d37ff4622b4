#pragma once

#include <string>

#include "platform/core/Value.h"

namespace upgrade_screen {

// The media built into the module (made at build time by upgrade_media_gen).
class UpgradeMedia {
public:
    static std::string layout();  // the layout document
    static int pictureCount();
    // PNG of the bar's picture n (1-based); empty outside 1..pictureCount().
    static platform::Bytes picture(int n);
};

}  // namespace upgrade_screen
