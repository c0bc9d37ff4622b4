#pragma once

#include <string>

#include "platform/display/Clipboard.h"

namespace platform {

// The system clipboard through SDL; needs SDL's video subsystem, so a window back end
// installs it while its window is open.
class SdlClipboard : public Clipboard {
public:
    std::string text() const override;
    void setText(const std::string& text) override;
};

}  // namespace platform
