#pragma once

#include <cstdint>

namespace halvern::utils {

// The eight facing directions of a character: left-hand ones positive, right-hand ones
// the negative of their mirror image on the left.
struct Direction {
    static constexpr std::int32_t Down = 0;
    static constexpr std::int32_t LeftDown = 1;
    static constexpr std::int32_t Left = 2;
    static constexpr std::int32_t LeftUp = 3;
    static constexpr std::int32_t Up = 4;
    static constexpr std::int32_t RightUp = -3;
    static constexpr std::int32_t Right = -2;
    static constexpr std::int32_t RightDown = -1;
};

}  // namespace halvern::utils
