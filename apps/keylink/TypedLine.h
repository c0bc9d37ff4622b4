#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace keylink {

// A MIDI message typed as decimal numbers separated by commas, "144,60,100": status,
// data 1 and an optional data 2 (64 when left out). Spaces around the numbers are allowed.
// Nothing for a line that is not that, or whose numbers do not fit a MIDI byte (status
// 128 to 255, data 0 to 127).
std::optional<std::array<std::uint8_t, 3>> parseTypedLine(std::string_view line);

}  // namespace keylink
