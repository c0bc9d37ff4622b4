#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class PixelBuffer;
class Stage;

// What a program asks of its window.
struct WindowRequest {
    bool headless = false;
    std::string title = "vemo";
    int width = 0;   // 0: the stage's design width
    int height = 0;  // 0: the stage's design height
    // Windows shown side by side: this one fills column `column` (from 0) of `columns`
    // equal columns of the screen, keeping the stage's proportions. 1 column: centred.
    int column = 0;
    int columns = 1;
};

// Shows a stage and feeds the user's input to it: an SDL window, or nothing at all
// (headless) where screenshots are the only output. The stage must outlive the back end.
class WindowBackend {
public:
    using EnvironmentLookup = std::function<const char*(const char*)>;

    virtual ~WindowBackend();
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // An SDL window unless headless is requested or there is no display to show it on;
    // falling back is logged. See displayAvailable().
    static std::unique_ptr<WindowBackend> create(Stage& stage, bool headlessRequested);
    static std::unique_ptr<WindowBackend> create(Stage& stage, const WindowRequest& request);
    // The same with the answer of displayAvailable() given.
    static std::unique_ptr<WindowBackend> create(Stage& stage, const WindowRequest& request,
                                                 bool displayAvailable);
    // A display server is named (DISPLAY, WAYLAND_DISPLAY) or the user picked an SDL video
    // driver (SDL_VIDEODRIVER, "dummy" included). Without either SDL would quietly open an
    // offscreen window that nobody sees.
    static bool displayAvailable(const EnvironmentLookup& lookup);
    static bool displayAvailable();

    virtual bool headless() const = 0;
    Stage& stage() const { return stage_; }

    // The stage rendered at its design size, whatever the window's size.
    std::shared_ptr<PixelBuffer> screenshot() const;
    // The screenshot as a PNG file, replaced atomically; throws Error when it cannot be written.
    void saveScreenshot(const std::filesystem::path& path) const;

protected:
    explicit WindowBackend(Stage& stage) : stage_(stage) {}

private:
    Stage& stage_;
};

}  // namespace platform
