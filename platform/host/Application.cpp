/*
 * Remembers whether the display should stay awake and passes that to SDL, hands quit requests to
 * the event loop, and describes the host from uname. The wish is kept in one static flag, so it
 * can be set before SDL's video subsystem exists; applyKeepAwake() must then run once video is up.
 */
#include "platform/host/Application.h"

#include <SDL.h>
#include <sys/utsname.h>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

bool& keepAwakeWanted() {
    static bool wanted = false;
    return wanted;
}

// "6.1.0-18-amd64" -> "6.1.0": the version numbers without the distribution's suffix.
std::string versionPart(const std::string& release) {
    // Without any other character this is npos, and substr keeps the whole text.
    auto end = release.find_first_not_of("0123456789.");
    std::string version = release.substr(0, end);
    while (!version.empty() && version.back() == '.') version.pop_back();
    // A release that starts with a letter leaves nothing, so it is returned unchanged.
    return version.empty() ? release : version;
}

}  // namespace

void Application::keepAwake(bool on) {
    keepAwakeWanted() = on;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        applyKeepAwake();
    } else {
        trace(std::string("[Application] keep awake ") + (on ? "on" : "off") +
              ": no video subsystem yet, applied when the window opens");
    }
}

bool Application::keepingAwake() {
    return keepAwakeWanted();
}

void Application::applyKeepAwake() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (keepAwakeWanted()) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

void Application::quit(int exitCode) {
    EventLoop::get().quit(exitCode);
}

std::string Application::osText() {
    utsname host{};
    if (uname(&host) != 0) return "Linux";
    return std::string(host.sysname) + " " + versionPart(host.release) + " " + host.machine;
}

std::string Application::playerKind() {
    return "Desktop";
}

}  // namespace platform
