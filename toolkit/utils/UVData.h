#pragma once

#include <cmath>
#include <cstdint>

#include "platform/core/Value.h"

namespace platform {
class XmlElement;
}

namespace halvern::utils {

// Where one frame of a character is drawn, and its carried texture values.
struct UVData {
    std::int32_t offX = 0;
    std::int32_t offY = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double u = NAN, v = NAN, w = NAN, h = NAN, x = NAN, y = NAN;

    // From the attributes (or members) of the same names; missing ones give 0 or NaN.
    void format(const platform::XmlElement& element);
    void formatJson(const platform::Value& record);
};

}  // namespace halvern::utils
