// The Utf8 conversions on any bytes: nothing is refused, and the conversions agree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/io/Utf8.h"

using platform::Utf8;

namespace {

// The units argument must be the UTF-16 length of text, which the caller has already compared with
// toUtf16, because the bounds on units below are measured against it.
void checkOffsets(std::string_view text, std::size_t units) {
    // Offsets in, past and at the ends of the text; conversions stay in range both ways.
    for (std::size_t byte : {std::size_t{0}, text.size() / 2, text.size(), text.size() + 3}) {
        // For a five-byte text the offsets tried are 0, 2, 5 and 8, and the middle one may land
        // inside a multi-byte sequence.
        const std::size_t unit = Utf8::utf16Offset(text, byte);
        fuzzing::require(unit <= units, "utf16Offset stays inside the text");
        fuzzing::require(Utf8::byteOffset(text, unit) <= text.size(), "byteOffset stays inside the text");
    }
    for (std::size_t unit : {std::size_t{0}, units / 2, units, units + 3}) {
        // A middle unit may fall between the two halves of a surrogate pair; the byte offset that
        // comes out is then fed back the other way.
        const std::size_t byte = Utf8::byteOffset(text, unit);
        fuzzing::require(byte <= text.size(), "byteOffset stays inside the text");
        fuzzing::require(Utf8::utf16Offset(text, byte) <= units, "utf16Offset stays inside the text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const std::string_view text = fuzzing::textOf(data, size);

    const std::string clean = Utf8::sanitize(text);
    fuzzing::require(Utf8::isValid(clean), "sanitized text is valid");
    if (Utf8::isValid(text)) fuzzing::require(clean == text, "valid text is kept as it is");

    const std::u16string units = Utf8::toUtf16(text);
    fuzzing::require(Utf8::utf16Length(text) == units.size(), "utf16Length counts what toUtf16 gives");
    const std::string back = Utf8::fromUtf16(units);
    fuzzing::require(Utf8::isValid(back), "fromUtf16 gives valid text");

    // The input read as UTF-16 (pairs of bytes), lone surrogates included.
    std::u16string raw(size / 2, u'\0');
    // Low byte first: 0x41 0x00 gives U+0041. An odd last byte is dropped because size / 2 rounds
    // down, which also keeps 2 * i + 1 below size.
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    fuzzing::require(Utf8::isValid(Utf8::fromUtf16(raw)), "any UTF-16 becomes valid text");

    std::string appended;
    for (char32_t cp : Utf8::toCodePoints(text)) Utf8::appendCodePoint(appended, cp);
    fuzzing::require(Utf8::isValid(appended), "appended code points are valid text");
    if (size >= 4) {
        // The top byte is made unsigned before the shift, since a value of 0x80 or more moved up
        // by 24 bits does not fit a signed int.
        const char32_t any = char32_t(data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t(data[3]) << 24));
        std::string one;
        Utf8::appendCodePoint(one, any);
        fuzzing::require(Utf8::isValid(one), "any code point value appends as valid text");
    }

    const std::size_t complete = Utf8::completePrefixLength(text);
    // The first test keeps size - complete from wrapping. A UTF-8 sequence has at most four bytes,
    // so an unfinished one has at most three.
    fuzzing::require(complete <= size && size - complete < 4, "only an unfinished last sequence is held back");
    checkOffsets(text, units.size());
    return 0;
}
