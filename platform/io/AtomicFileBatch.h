#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace platform {

class TemporaryFile;

// Writes many files, each one atomically like AtomicFile, for far less waiting on the disk:
// each file's data is sent off as it is added, and the flushes and renames happen together
// in commit(), which the batch also does by itself every `maxPending` files (0: only when
// asked, so that all files appear together or none does). A file is either still its old
// self or wholly new, never half written; files of a batch become visible together or in
// groups, in the order they were added.
class AtomicFileBatch {
public:
    // Hands a file's content to the batch piece by piece.
    using Sink = std::function<void(std::span<const std::uint8_t>)>;

    explicit AtomicFileBatch(std::size_t maxPending = 64);
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;
    // Files added but not committed are dropped: their old versions stay, and the folders
    // that were made for them alone are removed again.
    ~AtomicFileBatch();

    // Throws Error when the file cannot be written; files already committed stay.
    void add(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    // The same for content made as it is written: `produce` feeds the sink it is given. An
    // exception out of `produce` drops this file and passes on.
    void add(const std::filesystem::path& path, const std::function<void(const Sink&)>& produce);
    // Throws Error when a flush or rename fails; no file of the failing group is replaced
    // when a flush fails.
    void commit();

private:
    std::unique_ptr<TemporaryFile> begin(const std::filesystem::path& path);
    void finish(std::unique_ptr<TemporaryFile> temporary);

    std::size_t maxPending_;
    std::vector<std::unique_ptr<TemporaryFile>> pending_;
    std::vector<std::filesystem::path> madeFolders_;  // by uncommitted files, outermost first
};

}  // namespace platform
