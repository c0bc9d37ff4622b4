/*
 * Checks how SDL key symbols and modifier masks turn into the key codes, character codes and
 * modifier bits that key events carry. A table of cases feeds one parameterised test that asks for
 * both codes of a key, and a separate test covers the modifier bits. The mapping functions are
 * called directly, so no window is opened and no event is pushed.
 */
#include "platform/host/SdlKeyMap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>

#include "platform/display/KeyEvent.h"

namespace platform {
namespace {

// The first two fields go in and the last two are expected back. The key code depends on sym
// alone, the character code on sym and mod together.
struct KeyCase {
    SDL_Keycode sym;
    Uint16 mod;
    std::uint32_t keyCode;
    std::uint32_t charCode;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << SDL_GetKeyName(c.sym) << " mod " << c.mod; }

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, MapsToDesktopCodes) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(SdlKeyMap::keyCode(c.sym), c.keyCode) << SDL_GetKeyName(c.sym);
    EXPECT_EQ(SdlKeyMap::charCode(c.sym, c.mod), c.charCode) << SDL_GetKeyName(c.sym);
}

// Letters keep one key code in either case: Q is 81 whether it types 'q' or 'Q'. Shift and Caps
// Lock cancel each other out, and Ctrl leaves the plain letter. A character code of 0 means the
// key types nothing known. Keypad digits have key codes of their own, 96 plus the digit, so 7
// gives 103, but type the same characters as the main row. A key with no mapping, such as mute,
// gives 0 for both.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(KeyCase{SDLK_a, KMOD_NONE, 65, 'a'}, KeyCase{SDLK_z, KMOD_NONE, 90, 'z'},
                      KeyCase{SDLK_q, KMOD_LSHIFT, 81, 'Q'}, KeyCase{SDLK_q, KMOD_CAPS, 81, 'Q'},
                      KeyCase{SDLK_q, KMOD_CAPS | KMOD_RSHIFT, 81, 'q'}, KeyCase{SDLK_c, KMOD_LCTRL, 67, 'c'},
                      KeyCase{SDLK_0, KMOD_NONE, 48, '0'}, KeyCase{SDLK_9, KMOD_NONE, 57, '9'},
                      KeyCase{SDLK_1, KMOD_LSHIFT, 49, 0},  // what shift+1 types depends on the layout
                      KeyCase{SDLK_RETURN, KMOD_NONE, 13, 13}, KeyCase{SDLK_KP_ENTER, KMOD_NONE, 13, 13},
                      KeyCase{SDLK_BACKSPACE, KMOD_NONE, 8, 8}, KeyCase{SDLK_TAB, KMOD_NONE, 9, 9},
                      KeyCase{SDLK_ESCAPE, KMOD_NONE, 27, 27}, KeyCase{SDLK_SPACE, KMOD_LSHIFT, 32, ' '},
                      KeyCase{SDLK_LEFT, KMOD_NONE, 37, 0}, KeyCase{SDLK_UP, KMOD_NONE, 38, 0},
                      KeyCase{SDLK_RIGHT, KMOD_NONE, 39, 0}, KeyCase{SDLK_DOWN, KMOD_NONE, 40, 0},
                      KeyCase{SDLK_DELETE, KMOD_NONE, 46, 127}, KeyCase{SDLK_HOME, KMOD_NONE, 36, 0},
                      KeyCase{SDLK_END, KMOD_NONE, 35, 0}, KeyCase{SDLK_PAGEUP, KMOD_NONE, 33, 0},
                      KeyCase{SDLK_INSERT, KMOD_NONE, 45, 0}, KeyCase{SDLK_LSHIFT, KMOD_LSHIFT, 16, 0},
                      KeyCase{SDLK_RCTRL, KMOD_RCTRL, 17, 0}, KeyCase{SDLK_LALT, KMOD_LALT, 18, 0},
                      KeyCase{SDLK_F1, KMOD_NONE, 112, 0}, KeyCase{SDLK_F12, KMOD_NONE, 123, 0},
                      KeyCase{SDLK_KP_0, KMOD_NONE, 96, '0'}, KeyCase{SDLK_KP_7, KMOD_NONE, 103, '7'},
                      KeyCase{SDLK_KP_PLUS, KMOD_NONE, 107, '+'}, KeyCase{SDLK_MINUS, KMOD_NONE, 189, '-'},
                      KeyCase{SDLK_PERIOD, KMOD_NONE, 190, '.'}, KeyCase{SDLK_SLASH, KMOD_NONE, 191, '/'},
                      KeyCase{SDLK_SEMICOLON, KMOD_NONE, 186, ';'}, KeyCase{SDLK_QUOTE, KMOD_NONE, 222, '\''},
                      KeyCase{SDLK_MUTE, KMOD_NONE, 0, 0}));

TEST(SdlKeyMap, ModifierBits) {
    EXPECT_EQ(SdlKeyMap::modifiers(KMOD_NONE), 0u);
    EXPECT_EQ(SdlKeyMap::modifiers(KMOD_RSHIFT), unsigned(KeyShift));
    // The left and right keys share one bit, so left Ctrl with right Alt gives the plain Ctrl and
    // Alt bits.
    EXPECT_EQ(SdlKeyMap::modifiers(KMOD_LCTRL | KMOD_RALT), unsigned(KeyCtrl | KeyAlt));
    EXPECT_EQ(SdlKeyMap::modifiers(KMOD_CAPS | KMOD_NUM), 0u);  // locks are not modifiers
}

}  // namespace
}  // namespace platform
