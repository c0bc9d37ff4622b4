#pragma once

#include <cstdint>

namespace halvern::utils {

// The eight facing directions of a character: left-hand ones positive, right-hand ones
// the negative of their mirror image on the left.
struct Direction {
    static constexpr std::int32_t DOWN = 0;
    static constexpr std::int32_t LEFT_DOWN = 1;
    static constexpr std::int32_t LEFT = 2;
    static constexpr std::int32_t LEFT_UP = 3;
    static constexpr std::int32_t UP = 4;
    static constexpr std::int32_t RIGHT_UP = -3;
    static constexpr std::int32_t RIGHT = -2;
    static constexpr std::int32_t RIGHT_DOWN = -1;
};

}  // namespace halvern::utils
