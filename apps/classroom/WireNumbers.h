#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Value.h"

namespace classroom {

// Unsigned 32-bit big-endian numbers of the classroom's own message headers.
void appendUint32(platform::Bytes& out, std::uint32_t value);
// Reads at `position` and moves it on; raises platform::Error past the end.
std::uint32_t readUint32(const platform::Bytes& in, std::size_t& position);

}  // namespace classroom
