#pragma once

#include <cstdint>

#include "platform/core/Value.h"

namespace plugin_sdk {

// Builds a blob: 32-bit signed integers, big-endian, one after another.
class BlobWriter {
public:
    void writeInt(std::int32_t value);
    // A number held as floating point, truncated toward zero (see toInt32).
    void writeNumber(double value);

    std::size_t size() const { return bytes_.size(); }
    // The blob written so far; the writer is empty afterwards.
    platform::Bytes take();

private:
    platform::Bytes bytes_;
};

}  // namespace plugin_sdk
