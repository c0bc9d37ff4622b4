#pragma once

#include <cstdint>

namespace platform {

// SDL's key identifiers (SDL_Keycode, SDL_Keymod) in the terms of KeyEvent: the key codes
// of Keyboard.h and the KeyModifier bits. Letters follow the keyboard layout, as SDL's
// key codes do.
class SdlKeyMap {
public:
    // 0 for a key that has no code.
    static std::uint32_t keyCode(std::int32_t sdlKeycode);
    // The character the key types when that is known without the keyboard layout's shift
    // table: letters (upper case with shift or caps lock), and digits, punctuation, space,
    // Enter, Tab, Backspace, Escape and Delete without shift; else 0. The text itself
    // arrives through text input.
    static std::uint32_t charCode(std::int32_t sdlKeycode, std::uint16_t sdlKeymod);
    static unsigned modifiers(std::uint16_t sdlKeymod);
};

}  // namespace platform
