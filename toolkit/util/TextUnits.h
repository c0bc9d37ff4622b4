#pragma once

#include <string>
#include <string_view>

namespace halvern::util {

// Helpers over 16-bit code units for StringUtil: the toolkit counts text that way.
class TextUnits {
public:
    static std::u16string of(std::string_view text);
    static std::string text(std::u16string_view units);

    // White space as a regular expression's \s sees it; word characters as \w.
    static bool isSpace(char16_t unit);
    static bool isWord(char16_t unit);

    static char16_t upper(char16_t unit);
    static char16_t lower(char16_t unit);
    static std::u16string lower(std::u16string_view units);
};

}  // namespace halvern::util
