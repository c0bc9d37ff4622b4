#include "plugin_sdk/Int32.h"

#include <cmath>

namespace plugin_sdk {

std::int32_t toInt32(double value) {
    if (!std::isfinite(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated >= INT32_MIN && truncated <= INT32_MAX) return static_cast<std::int32_t>(truncated);
    // fmod keeps every bit of a double's integer part; the result fits 32 bits unsigned.
    double wrapped = std::fmod(truncated, 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
}

}  // namespace plugin_sdk
