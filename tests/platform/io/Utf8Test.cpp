/*
 * Checks conversion between UTF-8 and UTF-16, offsets counted in 16-bit units, and the treatment
 * of ill-formed bytes. The functions have to agree with each other: utf16Length equals the size of
 * what toUtf16 returns, and sanitize equals a round trip through UTF-16, for broken input too. The
 * last test covers text that arrives in pieces and may end inside a character.
 */
#include "platform/io/Utf8.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

const std::string chinese = "凸透镜成像";  // 5 characters of 3 bytes
const std::string emoji = "👍🏽";           // two characters outside the BMP: 4 code units
const std::string mixed = "a中😀b";

TEST(Utf8Test, CountsSixteenBitCodeUnits) {
    EXPECT_EQ(Utf8::utf16Length(chinese), 5u);
    EXPECT_EQ(Utf8::utf16Length(emoji), 4u);
    // One unit each for a, 中 and b, and two for 😀.
    EXPECT_EQ(Utf8::utf16Length(mixed), 5u);
    EXPECT_EQ(Utf8::utf16Length(""), 0u);
    EXPECT_EQ(Utf8::toUtf16(mixed), u"a中😀b");
    EXPECT_EQ(Utf8::toUtf16(chinese).size(), 5u);
    for (const std::string& text : {chinese, emoji, mixed, std::string("plain"), std::string()}) {
        EXPECT_EQ(Utf8::fromUtf16(Utf8::toUtf16(text)), text);
        EXPECT_TRUE(Utf8::isValid(text));
    }
}

TEST(Utf8Test, ConvertsOffsetsBetweenBytesAndUnits) {
    // "a中😀b": bytes a=0, 中=1..3, 😀=4..7, b=8; units a=0, 中=1, 😀=2..3, b=4
    const std::vector<std::pair<std::size_t, std::size_t>> bytesToUnits = {
        {0, 0}, {1, 1}, {2, 1}, {4, 2}, {5, 2}, {8, 4}, {9, 5}, {100, 5}};
    for (const auto& [bytes, units] : bytesToUnits) EXPECT_EQ(Utf8::utf16Offset(mixed, bytes), units) << bytes;
    // Unit 3 is the second half of 😀 and goes forward to the character's end, byte 8, not back to
    // byte 4.
    const std::vector<std::pair<std::size_t, std::size_t>> unitsToBytes = {
        {0, 0}, {1, 1}, {2, 4}, {3, 8}, {4, 8}, {5, 9}, {100, 9}};
    for (const auto& [units, bytes] : unitsToBytes) EXPECT_EQ(Utf8::byteOffset(mixed, units), bytes) << units;
}

TEST(Utf8Test, ReplacesEachIllFormedSubsequence) {
    const std::string r = "\xEF\xBF\xBD";
    // Bytes that could still begin a valid character are replaced together, so E4 B8 gives one
    // replacement. After E0 the byte 80 is not allowed, so in E0 80 AF each byte is replaced
    // alone. Some literals are split because a hexadecimal escape would take in a following letter
    // such as b.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\xFF" "b", "a" + r + "b"},
        {"\x80", r},
        {"\xC0\xAF", r + r},                  // overlong "/"
        {"\xE0\x80\xAF", r + r + r},          // overlong, three bytes
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"\xE4\xB8", r},                      // cut short at the end: one replacement
        {"\xE4\xB8" "a", r + "a"},
        {"\xF0\x9F\x98" "\xE4\xB8\xAD", r + "中"},
        {"\xF8\x88\x80\x80\x80", r + r + r + r + r},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(input));
        EXPECT_FALSE(Utf8::isValid(input));
        EXPECT_EQ(Utf8::sanitize(input), expected);
        EXPECT_EQ(Utf8::fromUtf16(Utf8::toUtf16(input)), expected);
        EXPECT_EQ(Utf8::utf16Length(input), Utf8::toUtf16(input).size());
    }
    // A lone surrogate has no UTF-8 form, whether it is a first half followed by another character
    // or a second half on its own.
    EXPECT_EQ(Utf8::fromUtf16(u"x\xD800y\xDC00"), "x" + r + "y" + r);
    // Here the text ends after the first half, so there is no next unit to look at.
    EXPECT_EQ(Utf8::fromUtf16(std::u16string(1, char16_t(0xD83D))), r);
}

TEST(Utf8Test, CompletePrefixHoldsBackOnlyAnUnfinishedTail) {
    // The number is the count of bytes that can be decoded now. For "ab" and E4 it is 2, as the
    // next piece may complete the character; once "c" follows E4 the sequence is broken for good
    // and the full 4 are given.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},
        {"abc", 3},
        {"ab\xE4", 2},
        {"ab\xE4\xB8", 2},
        {"ab\xE4\xB8\xAD", 5},
        {"\xF0\x9F\x98", 0},
        {"\xF0\x9F\x98\x80", 4},
        {"ab\xFF", 3},      // ill-formed, but more data cannot mend it
        {"ab\xE4" "c", 4},  // already broken before the end
        {"ab\x80", 3},
    };
    for (const auto& [input, length] : cases) {
        SCOPED_TRACE(::testing::PrintToString(input));
        EXPECT_EQ(Utf8::completePrefixLength(input), length);
    }
}

}  // namespace
}  // namespace platform
