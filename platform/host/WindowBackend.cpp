/*
 * Picks the SDL window or the headless one and takes screenshots for both. The shorter create()
 * forms fill in the request and the display answer, then pass them to the form that decides.
 * Screenshots render the stage afresh instead of reading a window back, so they need no display.
 */
#include "platform/host/WindowBackend.h"

#include <cstdlib>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/display/Renderer.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/host/HeadlessWindow.h"
#include "platform/host/SdlWindow.h"
#include "platform/io/AtomicFile.h"

namespace platform {
namespace {

// A variable set to an empty string counts as unset, so an empty DISPLAY alone still leads to
// headless.
bool isSet(const WindowBackend::EnvironmentLookup& lookup, const char* name) {
    const char* value = lookup(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

WindowBackend::~WindowBackend() = default;

std::unique_ptr<WindowBackend> WindowBackend::create(Stage& stage, bool headlessRequested) {
    WindowRequest request;
    request.headless = headlessRequested;
    return create(stage, request);
}

std::unique_ptr<WindowBackend> WindowBackend::create(Stage& stage, const WindowRequest& request) {
    // The environment is consulted only when a window is wanted; a headless request settles the
    // matter first.
    return create(stage, request, !request.headless && displayAvailable());
}

std::unique_ptr<WindowBackend> WindowBackend::create(Stage& stage, const WindowRequest& request,
                                                     bool displayAvailable) {
    if (request.headless) return std::make_unique<HeadlessWindow>(stage);
    if (!displayAvailable) {
        trace("[WindowBackend] no display (DISPLAY and WAYLAND_DISPLAY are not set): running headless");
        return std::make_unique<HeadlessWindow>(stage);
    }
    // Only Error leads to the headless fallback; an exception of another type passes on to the
    // caller.
    try {
        return std::make_unique<SdlWindow>(stage, request);
    } catch (const Error& e) {
        trace(std::string("[WindowBackend] cannot open a window (") + e.what() + "): running headless");
        return std::make_unique<HeadlessWindow>(stage);
    }
}

bool WindowBackend::displayAvailable(const EnvironmentLookup& lookup) {
    return isSet(lookup, "DISPLAY") || isSet(lookup, "WAYLAND_DISPLAY") || isSet(lookup, "SDL_VIDEODRIVER");
}

bool WindowBackend::displayAvailable() {
    return displayAvailable([](const char* name) -> const char* { return std::getenv(name); });
}

std::shared_ptr<PixelBuffer> WindowBackend::screenshot() const {
    return Renderer().renderStage(stage_);
}

void WindowBackend::saveScreenshot(const std::filesystem::path& path) const {
    // Encoding finishes before the file is touched, so a failure here leaves an earlier screenshot
    // in place.
    const Bytes png = ImageCodec::encodePng(*screenshot());
    AtomicFile::write(path, png);
}

}  // namespace platform
