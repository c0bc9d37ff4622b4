#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Value.h"

namespace plugin_sdk {

// Reads a blob's 32-bit signed big-endian integers in order. The reader only looks at
// the bytes; they must outlive it.
class BlobReader {
public:
    explicit BlobReader(const platform::Bytes& blob) : blob_(blob) {}

    // Raises platform::Error when fewer than four bytes are left.
    std::int32_t readInt();
    // Moves past bytes the caller has checked are there.
    void skip(std::size_t bytes) { position_ += bytes < remaining() ? bytes : remaining(); }

    bool atEnd() const { return position_ == blob_.size(); }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return blob_.size() - position_; }

private:
    const platform::Bytes& blob_;
    std::size_t position_ = 0;
};

}  // namespace plugin_sdk
