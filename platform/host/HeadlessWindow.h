#pragma once

#include "platform/host/WindowBackend.h"

namespace platform {

// No window and no audio device: the stage runs on the event loop as usual and is
// rendered only when a screenshot is asked for; sounds play on the silent mixer, which
// keeps their timing.
class HeadlessWindow : public WindowBackend {
public:
    explicit HeadlessWindow(Stage& stage);

    bool headless() const override { return true; }
};

}  // namespace platform
