#include "platform/host/SdlClipboard.h"

#include <SDL.h>

#include <memory>

#include "platform/core/Log.h"

namespace platform {

std::string SdlClipboard::text() const {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return {};
    // SDL hands out a copy (an empty one when there is no text) that we must free.
    std::unique_ptr<char, decltype(&SDL_free)> copy(SDL_GetClipboardText(), &SDL_free);
    return copy ? std::string(copy.get()) : std::string();
}

void SdlClipboard::setText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (SDL_SetClipboardText(text.c_str()) != 0) trace(std::string("[SdlClipboard] cannot copy: ") + SDL_GetError());
}

}  // namespace platform
