/*
 * Translates SDL key codes and modifier masks into the runtime's own key codes, characters and
 * modifier bits, keeping no state between calls. Key codes are worked out by arithmetic for
 * letters, digits, function keys and the keypad, and looked up in a table for the rest. Characters
 * are found separately, since one key can have a code but no character. In both lookups 0 means no
 * result, and SdlWindow drops a key event when both are 0.
 */
#include "platform/host/SdlKeyMap.h"

#include <SDL.h>

#include <unordered_map>

#include "platform/display/KeyEvent.h"
#include "platform/display/Keyboard.h"

namespace platform {
namespace {

// Keys outside the letter and digit ranges, with the codes desktop programs know them by.
const std::unordered_map<SDL_Keycode, std::uint32_t>& namedKeys() {
    // Built once, on the first call. Left and right variants share one code, so the side pressed
    // is lost here.
    static const std::unordered_map<SDL_Keycode, std::uint32_t> keys = {
        {SDLK_BACKSPACE, Keyboard::BACKSPACE}, {SDLK_TAB, Keyboard::TAB},
        {SDLK_RETURN, Keyboard::ENTER},        {SDLK_KP_ENTER, Keyboard::ENTER},
        {SDLK_LSHIFT, Keyboard::SHIFT},        {SDLK_RSHIFT, Keyboard::SHIFT},
        {SDLK_LCTRL, Keyboard::CONTROL},       {SDLK_RCTRL, Keyboard::CONTROL},
        {SDLK_LALT, Keyboard::ALTERNATE},      {SDLK_RALT, Keyboard::ALTERNATE},
        {SDLK_PAUSE, 19},                      {SDLK_CAPSLOCK, 20},
        {SDLK_ESCAPE, Keyboard::ESCAPE},       {SDLK_SPACE, Keyboard::SPACE},
        {SDLK_PAGEUP, Keyboard::PAGE_UP},      {SDLK_PAGEDOWN, Keyboard::PAGE_DOWN},
        {SDLK_END, Keyboard::END},             {SDLK_HOME, Keyboard::HOME},
        {SDLK_LEFT, Keyboard::LEFT},           {SDLK_UP, Keyboard::UP},
        {SDLK_RIGHT, Keyboard::RIGHT},         {SDLK_DOWN, Keyboard::DOWN},
        {SDLK_INSERT, Keyboard::INSERT},       {SDLK_DELETE, Keyboard::DELETE_KEY},
        {SDLK_KP_MULTIPLY, 106},               {SDLK_KP_PLUS, 107},
        {SDLK_KP_MINUS, 109},                  {SDLK_KP_PERIOD, 110},
        {SDLK_KP_DIVIDE, 111},                 {SDLK_NUMLOCKCLEAR, 144},
        {SDLK_SCROLLLOCK, 145},                {SDLK_SEMICOLON, 186},
        {SDLK_EQUALS, 187},                    {SDLK_COMMA, 188},
        {SDLK_MINUS, 189},                     {SDLK_PERIOD, 190},
        {SDLK_SLASH, 191},                     {SDLK_BACKQUOTE, 192},
        {SDLK_LEFTBRACKET, 219},               {SDLK_BACKSLASH, 220},
        {SDLK_RIGHTBRACKET, 221},              {SDLK_QUOTE, 222},
    };
    return keys;
}

// The keypad's digits, 1 to 9 then 0 in SDL's order.
std::uint32_t keypadDigit(SDL_Keycode key) {
    // SDL numbers keypad 0 after keypad 9, so the formula below would give 10 for it.
    if (key == SDLK_KP_0) return 0;
    // Keypad 7 is six past keypad 1, giving 7. Callers check isKeypadDigit first, as other keys
    // would give meaningless values.
    return static_cast<std::uint32_t>(key - SDLK_KP_1 + 1);
}

bool isKeypadDigit(SDL_Keycode key) { return key == SDLK_KP_0 || (key >= SDLK_KP_1 && key <= SDLK_KP_9); }

// Characters of the keypad's operator keys.
std::uint32_t keypadChar(SDL_Keycode key) {
    switch (key) {
        case SDLK_KP_MULTIPLY: return '*';
        case SDLK_KP_PLUS: return '+';
        case SDLK_KP_MINUS: return '-';
        case SDLK_KP_PERIOD: return '.';
        case SDLK_KP_DIVIDE: return '/';
        case SDLK_KP_ENTER: return '\r';
        // 0 lets charCode go on to its later cases.
        default: return 0;
    }
}

}  // namespace

std::uint32_t SdlKeyMap::keyCode(std::int32_t sdlKeycode) {
    const SDL_Keycode key = sdlKeycode;
    // SDL's letter codes are lower-case ASCII while the result is upper case: 'c' is 99 - 97 + 65
    // = 67.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint32_t>(key - SDLK_a) + 'A';
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint32_t>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return Keyboard::F1 + static_cast<std::uint32_t>(key - SDLK_F1);
    // SDL's codes for F13 to F15 do not follow on from F12, so they need their own range; F13
    // becomes F1 + 12.
    if (key >= SDLK_F13 && key <= SDLK_F15) return Keyboard::F1 + 12 + static_cast<std::uint32_t>(key - SDLK_F13);
    // Keypad digits stay distinct from the main row: keypad 5 gives 101, the main 5 gives 53.
    if (isKeypadDigit(key)) return 96 + keypadDigit(key);
    const auto& keys = namedKeys();
    const auto it = keys.find(key);
    return it == keys.end() ? 0 : it->second;
}

std::uint32_t SdlKeyMap::charCode(std::int32_t sdlKeycode, std::uint16_t sdlKeymod) {
    const SDL_Keycode key = sdlKeycode;
    const bool shift = (sdlKeymod & KMOD_SHIFT) != 0;
    if (key >= SDLK_a && key <= SDLK_z) {
        // Shift and caps lock cancel out: either alone gives upper case, both together lower case.
        const bool upper = shift != ((sdlKeymod & KMOD_CAPS) != 0);
        return static_cast<std::uint32_t>(key - SDLK_a) + (upper ? 'A' : 'a');
    }
    if (isKeypadDigit(key)) return '0' + keypadDigit(key);
    if (const std::uint32_t c = keypadChar(key)) return c;
    // Delete is 127, just outside the printable range tested below.
    if (key == SDLK_DELETE) return 127;
    if (key == SDLK_RETURN) return '\r';
    // SDL's codes for these keys are already their ASCII control characters: 8, 9 and 27.
    if (key == SDLK_BACKSPACE || key == SDLK_TAB || key == SDLK_ESCAPE) return static_cast<std::uint32_t>(key);
    // Printable ASCII: what a shifted key types depends on the layout, which SDL's key
    // code does not tell.
    if (key >= SDLK_SPACE && key < 127) return shift && key != SDLK_SPACE ? 0 : static_cast<std::uint32_t>(key);
    return 0;
}

unsigned SdlKeyMap::modifiers(std::uint16_t sdlKeymod) {
    unsigned bits = 0;
    // Each KMOD mask covers the left and right key, so either one sets the bit.
    if (sdlKeymod & KMOD_SHIFT) bits |= KeyShift;
    if (sdlKeymod & KMOD_CTRL) bits |= KeyCtrl;
    if (sdlKeymod & KMOD_ALT) bits |= KeyAlt;
    return bits;
}

}  // namespace platform
