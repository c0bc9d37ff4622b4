/*
 * Splits each value into four bytes, highest first, the order in which BlobReader::readInt puts
 * them back together.
 */
#include "plugin_sdk/BlobWriter.h"

#include "plugin_sdk/Int32.h"

namespace plugin_sdk {

void BlobWriter::writeInt(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    bytes_.push_back(static_cast<std::uint8_t>(bits >> 24));
    bytes_.push_back(static_cast<std::uint8_t>(bits >> 16));
    bytes_.push_back(static_cast<std::uint8_t>(bits >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(bits));
}

void BlobWriter::writeNumber(double value) { writeInt(toInt32(value)); }

platform::Bytes BlobWriter::take() {
    // Swapping with a new, empty buffer leaves bytes_ ready for the next blob.
    platform::Bytes blob;
    blob.swap(bytes_);
    return blob;
}

}  // namespace plugin_sdk
