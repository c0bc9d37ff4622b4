#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace platform {

class TemporaryFile;

// Writes many files, each one atomically like AtomicFile, for far less waiting on the disk:
// each file's data is sent off as it is added, and the flushes and renames happen together
// in commit(), which the batch also does by itself every `maxPending` files. A file is
// either still its old self or wholly new, never half written; files of a batch become
// visible together or in groups, in the order they were added.
class AtomicFileBatch {
public:
    explicit AtomicFileBatch(std::size_t maxPending = 64);
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;
    // Files added but not committed are dropped: their old versions stay.
    ~AtomicFileBatch();

    // Throws Error when the file cannot be written; files already committed stay.
    void add(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    // Throws Error when a flush or rename fails; no file of the failing group is replaced
    // when a flush fails.
    void commit();

private:
    std::size_t maxPending_;
    std::vector<std::unique_ptr<TemporaryFile>> pending_;
};

}  // namespace platform
