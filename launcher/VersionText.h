#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace launcher {

// The version numbers of main.conf: absolute versions (baseVersion + relative version),
// their legacy dotted form and their display form.
class VersionText {
public:
    static constexpr std::int32_t kDefaultBase = 1000;

    // A whole number as written in main.conf; 0 when empty, not a number or dotted.
    static std::int32_t wholeNumber(std::string_view text);
    // A dotted "1.7.R" gives R; any other dotted text, or an R that is no number, gives 0.
    static std::int32_t legacyRelative(std::string_view text);
    static bool isLegacy(std::string_view text) { return text.find('.') != std::string_view::npos; }

    // major.minor.patch of a relative version: "2.0.25" for 25 over the base 1000.
    static std::string display(std::int32_t relative, std::int32_t base = kDefaultBase);
};

}  // namespace launcher
