/*
 * Checks that a whole value is left before the position moves, so a failed read consumes nothing.
 */
#include "plugin_sdk/BlobReader.h"

#include <string>

#include "platform/core/Error.h"

namespace plugin_sdk {

std::int32_t BlobReader::readInt() {
    if (remaining() < 4)
        throw platform::Error("blob of " + std::to_string(blob_.size()) + " bytes ends inside a value at byte " +
                              std::to_string(position_));
    std::uint32_t bits = 0;
    // Shifting is done unsigned; the bytes FF FF FF FE build 0xFFFFFFFE, which becomes -2.
    for (int i = 0; i < 4; ++i) bits = (bits << 8) | blob_[position_++];
    return static_cast<std::int32_t>(bits);
}

}  // namespace plugin_sdk
