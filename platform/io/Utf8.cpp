/*
 * Walks UTF-8 text one character at a time and converts, measures or repairs it. The functions
 * that read UTF-8 step through decodeAt, which reports a code point and the bytes it took, so they
 * agree on where a character ends and how much of an ill-formed sequence one U+FFFD stands for.
 * Writing goes through appendUtf8, which does not check its argument; callers replace surrogates
 * first. No state is kept between calls.
 */
#include "platform/io/Utf8.h"

#include <algorithm>

namespace platform {
namespace {

constexpr char32_t replacement = 0xFFFD;

// length is at least 1 even for ill-formed input, so loops that advance by it end.
struct Decoded {
    char32_t codePoint;  // `replacement` for an ill-formed sequence
    std::size_t length;  // bytes consumed: the character, or the maximal ill-formed subpart
    bool valid;
    bool cutShort;  // ill-formed only because the text ends
};

// One step through the well-formed byte sequences of the Unicode standard (table 3-7).
Decoded decodeAt(std::string_view text, std::size_t pos) {
    // char may be signed; without the cast, bytes from 0x80 up would compare as negative numbers.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1, true, false};

    std::size_t needed;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    char32_t value;
    // The lead byte gives the number of continuation bytes and the top bits of the value. C0 and
    // C1 are left out because they could start nothing but overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) { needed = 1; value = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2; value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3; value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {replacement, 1, false, false};
    }

    // length counts the bytes accepted so far. A byte that does not fit is left out of it and
    // decoded afresh in the next step: E2 28 gives one U+FFFD of length 1, then "(".
    std::size_t length = 1;
    for (std::size_t k = 0; k < needed; ++k, ++length) {
        if (pos + length >= text.size()) return {replacement, length, false, true};
        const unsigned char next = byte(pos + length);
        // The narrowed range applies to the second byte alone; later ones may be anything from 80
        // to BF.
        const unsigned char min = k == 0 ? low : 0x80, max = k == 0 ? high : 0xBF;
        if (next < min || next > max) return {replacement, length, false, false};
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length, true, false};
}

// Picks the shortest form for the value. Surrogates and values past U+10FFFF must be ruled out by
// the caller, since they would be written as ill-formed bytes.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t unitsOf(char32_t c) {
    return c >= 0x10000 ? 2 : 1;
}

}  // namespace

bool Utf8::isValid(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decodeAt(text, pos);
        if (!d.valid) return false;
        pos += d.length;
    }
    return true;
}

std::string Utf8::sanitize(std::string_view text) {
    // Well-formed text is copied in one go; the rebuild below is needed just for text with a
    // fault.
    if (isValid(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decodeAt(text, pos);
        if (d.valid) out.append(text.substr(pos, d.length));
        else appendUtf8(out, replacement);
        pos += d.length;
    }
    return out;
}

std::u16string Utf8::toUtf16(std::string_view text) {
    std::u16string out;
    // The byte count is enough: a character takes no more UTF-16 units than UTF-8 bytes.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decodeAt(text, pos);
        if (d.codePoint >= 0x10000) {
            // The 20 bits left after the subtraction are split in half: U+1F600 gives 0xF600, so
            // D83D and DE00.
            const char32_t v = d.codePoint - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(d.codePoint);
        }
        pos += d.length;
    }
    return out;
}

std::string Utf8::fromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        // A high surrogate counts as half of a pair only if a low one follows. Otherwise it alone
        // is replaced, and the next unit is looked at on its own.
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, replacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::size_t Utf8::utf16Length(std::string_view text) {
    return utf16Offset(text, text.size());
}

std::size_t Utf8::utf16Offset(std::string_view text, std::size_t byteOffset) {
    byteOffset = std::min(byteOffset, text.size());
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < byteOffset;) {
        const Decoded d = decodeAt(text, pos);
        // The character straddles the offset, so it is not counted: offset 1 in a two-byte "é"
        // gives 0.
        if (pos + d.length > byteOffset) break;
        units += unitsOf(d.codePoint);
        pos += d.length;
    }
    return units;
}

// Whole characters are stepped over until enough units are counted, so the result is not inside a
// character. With U+1F600 before "a", unit offset 1 gives byte 4, as does 2.
std::size_t Utf8::byteOffset(std::string_view text, std::size_t utf16Offset) {
    std::size_t units = 0, pos = 0;
    while (pos < text.size() && units < utf16Offset) {
        const Decoded d = decodeAt(text, pos);
        units += unitsOf(d.codePoint);
        pos += d.length;
    }
    return pos;
}

// For text arriving in chunks: "a" followed by E2 82 gives 1, and the two bytes can wait for the
// third.
std::size_t Utf8::completePrefixLength(std::string_view text) {
    // An incomplete sequence is at most three bytes long, so only the tail needs a look.
    const std::size_t from = text.size() > 3 ? text.size() - 3 : 0;
    for (std::size_t start = from; start < text.size(); ++start) {
        const auto b = static_cast<unsigned char>(text[start]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte does not start anything
        const Decoded d = decodeAt(text, start);
        // Other ill-formed sequences stay in the prefix, because no further bytes could complete
        // them.
        if (d.cutShort) return start;
    }
    return text.size();
}

std::u32string Utf8::toCodePoints(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decodeAt(text, pos);
        out += d.codePoint;
        pos += d.length;
    }
    return out;
}

void Utf8::appendCodePoint(std::string& out, char32_t codePoint) {
    // NUL could be encoded but is refused too, so this function does not put a zero byte into the
    // text.
    const bool encodable = codePoint != 0 && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
    appendUtf8(out, encodable ? codePoint : replacement);
}

}  // namespace platform
