/*
 * Reads version numbers from their plain and dotted forms and formats them for display.
 */
#include "launcher/VersionText.h"

#include <cmath>

#include "platform/io/NumberText.h"

namespace launcher {

std::int32_t VersionText::wholeNumber(std::string_view text) {
    if (isLegacy(text)) return 0;
    return platform::NumberText::toInt32(text);
}

std::int32_t VersionText::legacyRelative(std::string_view text) {
    const auto lastDot = text.rfind('.');
    // The split is at the last dot: "1.7.25" gives 25, while "1.7" leaves only "1" in front and
    // gives 0.
    if (lastDot == std::string_view::npos || text.substr(0, lastDot) != "1.7") return 0;
    const double relative = platform::NumberText::toNumber(text.substr(lastDot + 1));
    return std::isnan(relative) ? 0 : platform::NumberText::toInt32(relative);
}

std::string VersionText::display(std::int32_t relative, std::int32_t base) {
    // The sum is made in 64 bits so that two large numbers cannot overflow. For 1234 over 1000 it
    // is 2234, shown as "3.2.34".
    const std::int64_t whole = std::int64_t(relative) + base;
    const std::int64_t major = whole / 1000 + 1;
    const std::int64_t minor = (whole % 1000) / 100;
    const std::int64_t patch = whole % 100;
    return std::to_string(major) + "." + std::to_string(minor) + "." + (patch < 10 ? "0" : "") +
           std::to_string(patch);
}

}  // namespace launcher
