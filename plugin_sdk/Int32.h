#pragma once

#include <cstdint>

namespace plugin_sdk {

// A number as a 32-bit signed integer the way blobs store it: truncated toward zero, and
// beyond the 32-bit range wrapped modulo 2^32 as a 32-bit register would hold it. NaN and
// infinities give 0.
std::int32_t toInt32(double value);

}  // namespace plugin_sdk
