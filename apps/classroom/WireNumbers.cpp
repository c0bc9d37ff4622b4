/*
 * Writes a number as four bytes, highest first, and reads it back: 258 becomes 0, 0, 1, 2.
 */
#include "apps/classroom/WireNumbers.h"

#include "platform/core/Error.h"

namespace classroom {

void appendUint32(platform::Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t readUint32(const platform::Bytes& in, std::size_t& position) {
    // The position is compared first because the unsigned subtraction would wrap if it lay past
    // the end.
    if (position > in.size() || in.size() - position < 4) throw platform::Error("message ends inside a number");
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | in[position++];
    return value;
}

}  // namespace classroom
