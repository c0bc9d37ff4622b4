#pragma once

#include <cstdint>
#include <memory>

#include "platform/host/WindowBackend.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

// A resizable SDL window showing the stage, stretched over the whole window. A frame tick
// draws only what changed on the stage since the last frame, at the window's pixel size,
// and uploads only those pixels to a streaming texture; a frame
// with no change draws and uploads nothing, and while the stage has no damage the window
// needs no frame ticks at all. SDL's events are pumped on every frame tick and whenever the
// display connection has data (X11), or by a short poll timer where SDL does not tell us
// the connection; they reach the stage's InputDispatcher in stage coordinates. Closing
// the window quits the event loop with code 0. While the window lives, the stage's text
// fields copy and paste through the system clipboard.
class SdlWindow : public WindowBackend {
public:
    static constexpr std::int64_t kPollIntervalMs = 10;

    // Throws Error when SDL's video subsystem or the window cannot be set up.
    SdlWindow(Stage& stage, const WindowRequest& request);
    ~SdlWindow() override;

    bool headless() const override { return false; }

    // Handles one SDL event as if it had been pumped (window back ends and tests).
    void handleEvent(const SDL_Event& event);
    // Draws and presents what changed on the stage now (each frame tick does).
    void present();

    // Frames that drew something.
    int framesPresented() const;
    SDL_Window* sdlWindow() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
