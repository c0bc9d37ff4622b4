/*
 * Turns text into doubles, and doubles into 32-bit integers that wrap round instead of saturating.
 * toNumber() strips blanks and one sign, then picks the hexadecimal or decimal reader; text that
 * is no number becomes NaN. wrapTo32Bits() does the work for both integer conversions and maps NaN
 * and the infinities to 0.
 */
#include "platform/io/NumberText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

double hexadecimal(std::string_view digits) {
    if (digits.empty()) return notANumber;
    double value = 0;
    for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return notANumber;
        // Gathered in a double, so long input loses precision rather than overflowing. "1F" gives
        // 1, then 1 * 16 + 15 = 31.
        value = value * 16 + digit;
    }
    return value;
}

double decimal(std::string_view text) {
    // from_chars would also take "inf" and "nan"; a number here starts with a digit or ".".
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return notANumber;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Anything left over refuses the whole text: "12px" is NaN, not 12.
    if (end != text.data() + text.size()) return notANumber;
    if (error == std::errc::result_out_of_range) {
        // Too large is infinite; too small is zero (from_chars leaves the value alone).
        const bool negativeExponent = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        return negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return error == std::errc() ? value : notANumber;
}

std::uint32_t wrapTo32Bits(double value) {
    if (value >= 0 && value < 4294967296.0) return static_cast<std::uint32_t>(value);  // in range: truncated
    if (!std::isfinite(value)) return 0;
    // The remainder takes the sign of the value, so negatives are lifted by 2^32: -1 becomes
    // 4294967295, while 4294967297 becomes 1.
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<std::uint32_t>(wrapped);
}

}  // namespace

double NumberText::toNumber(std::string_view text) {
    text = trimmed(text);
    // Blank text is 0, but a sign alone is NaN, as decimal() refuses empty text.
    if (text.empty()) return 0;
    double sign = 1;
    if (text.front() == '+' || text.front() == '-') {
        sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    if (text == "Infinity") return sign * std::numeric_limits<double>::infinity();
    if (text.starts_with("0x") || text.starts_with("0X")) return sign * hexadecimal(text.substr(2));
    // A second sign is refused by decimal(), so "+-5" is NaN.
    return sign * decimal(text);
}

std::int32_t NumberText::toInt32(double value) {
    // The upper half of the range turns negative: 4294967295 becomes -1 and 2147483648 becomes
    // -2147483648.
    return static_cast<std::int32_t>(wrapTo32Bits(value));
}

std::uint32_t NumberText::toUint32(double value) {
    return wrapTo32Bits(value);
}

}  // namespace platform
