#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Numbers written as text in layouts and configuration files, read the way the scripts
// that wrote those files read them.
class NumberText {
public:
    // Decimal ("12", "-3.5", ".5", "1e3") or hexadecimal ("0x1F", "0X1f", "-0x10"), with
    // surrounding white space; "Infinity" with an optional sign. Empty or blank text is 0;
    // anything else is not a number (NaN).
    static double toNumber(std::string_view text);

    // A script's int() and uint(): truncate toward zero, wrap modulo 2^32 into the signed or
    // unsigned range; NaN and infinities give 0.
    static std::int32_t toInt32(double value);
    static std::uint32_t toUint32(double value);
    static std::int32_t toInt32(std::string_view text) { return toInt32(toNumber(text)); }
    static std::uint32_t toUint32(std::string_view text) { return toUint32(toNumber(text)); }
};

}  // namespace platform
