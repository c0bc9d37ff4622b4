/*
 * Passes the stage to the base backend and selects silent sound output.
 */
#include "platform/host/HeadlessWindow.h"

#include "platform/host/SoundMixer.h"

namespace platform {

HeadlessWindow::HeadlessWindow(Stage& stage) : WindowBackend(stage) {
    SoundMixer::select(SoundMixer::Kind::Silent);
}

}  // namespace platform
