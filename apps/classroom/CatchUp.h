#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Value.h"

namespace classroom {

// What brings a student's copy of a lesson to the teacher's: a snapshot that stands for the
// lesson's first `base` blobs (when it is empty, those are not sent at all), then the blobs
// numbered base + 1, base + 2, … Kept compactly: the blobs lie back to back in one buffer,
// so a message of many tiny blobs costs little more than its own bytes.
class CatchUp {
public:
    std::uint32_t session = 0;
    std::uint32_t base = 0;
    platform::Bytes snapshot;

    std::size_t blobCount() const { return ends_.size(); }
    std::size_t blobBytes() const { return data_.size(); }
    // Blob number base + 1 + index.
    platform::Bytes blob(std::size_t index) const;
    void add(const platform::Bytes& blob);

    void encodeInto(platform::Bytes& out) const;
    // Reads from position on and moves it past what was read. Nothing when the message is
    // cut short, a length overruns it, or it holds more than maxBlobs blobs.
    static std::optional<CatchUp> decodeFrom(const platform::Bytes& in, std::size_t& position, std::size_t maxBlobs);

private:
    platform::Bytes data_;
    std::vector<std::uint32_t> ends_;  // where each blob ends in data_
};

}  // namespace classroom
