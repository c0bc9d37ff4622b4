/*
 * Converts text between UTF-8 and 16-bit units, then classifies or case-maps one unit at a time.
 * ASCII letters are mapped by arithmetic; other units go through a shared C.UTF-8 locale, so
 * results don't depend on the process's locale.
 */
#include "toolkit/util/TextUnits.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "platform/io/Utf8.h"

namespace halvern::util {

namespace {

// Unicode case mapping without touching the process's locale.
locale_t unicodeLocale() {
    // Created on the first call and kept for the life of the process; a null result is kept too,
    // so callers check for it.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

bool isSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

std::u16string TextUnits::of(std::string_view text) { return platform::Utf8::toUtf16(text); }
std::string TextUnits::text(std::u16string_view units) { return platform::Utf8::fromUtf16(units); }

bool TextUnits::isSpace(char16_t c) {
    switch (c) {
        case u' ': case u'\t': case u'\n': case u'\r': case u'\v': case u'\f':
        case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
        case 0x3000: case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// ASCII only: u'é' (0x00E9) is not a word character.
bool TextUnits::isWord(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

char16_t TextUnits::upper(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    locale_t locale = unicodeLocale();
    // A surrogate is half of a pair and has no case of its own, so it passes through unchanged.
    if (isSurrogate(c) || locale == locale_t(0)) return c;
    auto mapped = towupper_l(static_cast<wint_t>(c), locale);
    // A result above 0xFFFF would be cut short by the cast, so the original unit is kept.
    return mapped <= 0xFFFF ? char16_t(mapped) : c;
}

char16_t TextUnits::lower(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    locale_t locale = unicodeLocale();
    if (isSurrogate(c) || locale == locale_t(0)) return c;
    auto mapped = towlower_l(static_cast<wint_t>(c), locale);
    return mapped <= 0xFFFF ? char16_t(mapped) : c;
}

// Each unit maps to exactly one unit, so the length and all offsets stay the same as in the input.
std::u16string TextUnits::lower(std::u16string_view units) {
    std::u16string out(units);
    for (char16_t& c : out) c = lower(c);
    return out;
}

}  // namespace halvern::util
