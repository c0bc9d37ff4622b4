/*
 * Checks how text is read as a double and how a double, or text read as one, wraps into 32-bit
 * integers. Blank text counts as 0 and text that is not wholly a number gives NaN. NaN and the
 * infinities become 0 as integers, so unreadable text ends as 0 there too.
 */
#include "platform/io/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

TEST(NumberTextTest, ReadsDecimalAndHexadecimal) {
    const double inf = std::numeric_limits<double>::infinity();
    // A sign may stand before hexadecimal digits, and leading zeros do not mean octal. Values
    // outside the range of a double end as infinity or 0.
    const std::vector<std::pair<std::string_view, double>> cases = {
        {"", 0},          {"   ", 0},        {"12", 12},       {" -3.5\n", -3.5}, {"+7", 7},
        {".5", 0.5},      {"5.", 5},         {"1e3", 1000},    {"2.5E-1", 0.25},  {"0x1F", 31},
        {"0X1f", 31},     {"-0x10", -16},    {"0xFFFFFFFF", 4294967295.0},        {"0xff0000", 16711680},
        {"007", 7},       {"Infinity", inf}, {"-Infinity", -inf},                 {"1e999", inf},
        {"1e-999", 0},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(NumberText::toNumber(text), expected);
    }
    // These need a loop of their own, because NaN is unequal to itself and EXPECT_EQ would fail.
    // "inf" and "nan" are refused although strtod accepts them.
    for (const std::string_view text : {"abc", "12px", "0x", "0xG1", "1 2", "--1", "+-1", "inf", "nan", "NaN", ".", "e5", "0x1.8", "1,5"}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_TRUE(std::isnan(NumberText::toNumber(text)));
    }
}

TEST(NumberTextTest, WrapsInto32BitsLikeScriptIntAndUint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::int32_t asInt;
        std::uint32_t asUint;
    };
    // The fraction is cut towards zero, then the value is taken modulo 2^32: -3.9 becomes -3 and,
    // unsigned, 4294967296 - 3 = 4294967293. The signed result is the same 32 bits read with a
    // sign, so 4294967295 gives -1. The lowest int is written as a subtraction because its digits
    // alone do not fit an int.
    const std::vector<Case> cases = {
        {0, 0, 0},
        {-0.0, 0, 0},
        {3.9, 3, 3},
        {-3.9, -3, 4294967293u},
        {2147483647, 2147483647, 2147483647u},
        {2147483648.0, -2147483647 - 1, 2147483648u},
        {4294967295.0, -1, 4294967295u},
        {4294967296.0, 0, 0},
        {4294967297.5, 1, 1},
        {-1, -1, 4294967295u},
        {-2147483649.0, 2147483647, 2147483647u},
        {1e20, 1661992960, 1661992960u},
        {-1e20, -1661992960, 2632974336u},
        {nan, 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberText::toInt32(c.value), c.asInt);
        EXPECT_EQ(NumberText::toUint32(c.value), c.asUint);
    }
    // Text is read as a number first and then wrapped: "0xFFFFFFFF" is 4294967295 and so -1.
    EXPECT_EQ(NumberText::toInt32("0xFFFFFFFF"), -1);
    EXPECT_EQ(NumberText::toUint32("-1"), 4294967295u);
    EXPECT_EQ(NumberText::toInt32("not a number"), 0);
}

}  // namespace
}  // namespace platform
