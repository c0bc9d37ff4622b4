#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// UTF-8 text and its UTF-16 code units: the toolkit counts text positions in 16-bit units,
// so characters outside the Basic Multilingual Plane (emoji) count twice. Ill-formed input
// is never refused: each maximal ill-formed subsequence becomes one U+FFFD, the way the
// Unicode standard recommends.
class Utf8 {
public:
    static bool isValid(std::string_view text);
    // The text with ill-formed sequences replaced by U+FFFD.
    static std::string sanitize(std::string_view text);

    static std::u16string toUtf16(std::string_view text);
    // The text as code points, ill-formed sequences as U+FFFD.
    static std::u32string toCodePoints(std::string_view text);
    // Appends one code point; NUL, surrogates and values past U+10FFFF become U+FFFD.
    static void appendCodePoint(std::string& out, char32_t codePoint);
    // Lone surrogates become U+FFFD.
    static std::string fromUtf16(std::u16string_view units);

    // Number of UTF-16 code units of the text, without building it.
    static std::size_t utf16Length(std::string_view text);
    // Converts between a byte offset in the UTF-8 text and a code-unit offset. Offsets past
    // the end are clamped to the end; a byte offset inside a character counts that
    // character as not reached; a unit offset between the two halves of a surrogate pair
    // lands after the pair.
    static std::size_t utf16Offset(std::string_view text, std::size_t byteOffset);
    static std::size_t byteOffset(std::string_view text, std::size_t utf16Offset);

    // Length of the longest prefix that does not end inside an incomplete sequence: the
    // bytes after it may still be completed by more data arriving.
    static std::size_t completePrefixLength(std::string_view text);
};

}  // namespace platform
