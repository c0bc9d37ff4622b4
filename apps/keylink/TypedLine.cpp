/*
 * Splits a typed line at its commas, reads each piece as a whole number and range-checks the two
 * or three results; one bad piece refuses the line.
 */
#include "TypedLine.h"

#include <charconv>
#include <vector>

namespace keylink {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The number must fill the whole field: from_chars stops at the first foreign character, so "60x"
// ends early and gives nothing, as does an empty field.
std::optional<int> numberOf(std::string_view text) {
    text = trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::array<std::uint8_t, 3>> parseTypedLine(std::string_view line) {
    std::vector<int> numbers;
    while (true) {
        const auto comma = line.find(',');
        // Without a comma, substr takes all that is left.
        const auto number = numberOf(line.substr(0, comma));
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    if (numbers.size() < 2 || numbers.size() > 3) return std::nullopt;
    if (numbers.size() == 2) numbers.push_back(64);
    // Ranges are checked as int, before narrowing: 300 is refused instead of becoming 44.
    if (numbers[0] < 128 || numbers[0] > 255) return std::nullopt;
    for (std::size_t i = 1; i < 3; ++i)
        if (numbers[i] < 0 || numbers[i] > 127) return std::nullopt;
    return std::array<std::uint8_t, 3>{std::uint8_t(numbers[0]), std::uint8_t(numbers[1]), std::uint8_t(numbers[2])};
}

}  // namespace keylink
