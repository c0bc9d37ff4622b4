#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Value.h"

namespace plugin_sdk {

// How a plug-in's records are laid out in its blobs. Every value is a 32-bit signed
// big-endian integer; a record is a fixed number of them.
enum class BlobLayout {
    // The records back to back, no count. Nothing pending: an empty buffer.
    RecordsOnly,
    // A record count, then the records. Nothing pending: the count 0 alone.
    CountedGroups,
    // A record count, then the records. Nothing pending: an empty buffer.
    CountedGroupsOrEmpty,
};

// Writes and reads blobs of one layout and record width. Records travel as their values
// in a flat list, record after record. For the counted layouts a blob read may hold
// several groups one after another.
class BlobFormat {
public:
    // Raises platform::Error for a width of 0.
    BlobFormat(BlobLayout layout, std::size_t valuesPerRecord);

    BlobLayout layout() const { return layout_; }
    std::size_t valuesPerRecord() const { return width_; }

    // One blob of the records (values.size() must be a multiple of the width).
    platform::Bytes write(const std::vector<std::int32_t>& values) const;
    // Every record of the blob. A blob that ends inside a value or a record, or gives a
    // negative count, raises platform::Error: nothing of it is returned.
    std::vector<std::int32_t> read(const platform::Bytes& blob) const;
    // How many records read() would return, without reading them; the same errors.
    std::size_t recordCount(const platform::Bytes& blob) const;

private:
    BlobLayout layout_;
    std::size_t width_;
};

}  // namespace plugin_sdk
