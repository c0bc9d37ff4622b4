#pragma once

#include <cstdint>

namespace platform {

// Key codes carried by KeyEvent (the familiar desktop codes). Letters are their capital
// ASCII code ('A' = 65) and digits theirs ('0' = 48).
struct Keyboard {
    static constexpr std::uint32_t BACKSPACE = 8;
    static constexpr std::uint32_t TAB = 9;
    static constexpr std::uint32_t ENTER = 13;
    static constexpr std::uint32_t SHIFT = 16;
    static constexpr std::uint32_t CONTROL = 17;
    static constexpr std::uint32_t ALTERNATE = 18;
    static constexpr std::uint32_t ESCAPE = 27;
    static constexpr std::uint32_t SPACE = 32;
    static constexpr std::uint32_t PAGE_UP = 33;
    static constexpr std::uint32_t PAGE_DOWN = 34;
    static constexpr std::uint32_t END = 35;
    static constexpr std::uint32_t HOME = 36;
    static constexpr std::uint32_t LEFT = 37;
    static constexpr std::uint32_t UP = 38;
    static constexpr std::uint32_t RIGHT = 39;
    static constexpr std::uint32_t DOWN = 40;
    static constexpr std::uint32_t INSERT = 45;
    static constexpr std::uint32_t DELETE_KEY = 46;
    static constexpr std::uint32_t F1 = 112;  // F2 = 113, ... F12 = 123
};

}  // namespace platform
