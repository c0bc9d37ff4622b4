#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {

// Reads a zip archive by entry index (libzip underneath). Not thread-safe: use one reader
// from one thread at a time.
class ZipReader {
public:
    // Both throw Error for data that is not a zip archive, or a file that cannot be opened.
    static ZipReader openFile(const std::filesystem::path& path);
    static ZipReader openBytes(Bytes bytes);

    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    std::size_t entryCount() const;
    // The entry's name as stored (UTF-8), "/" separated; folders end in "/".
    std::string name(std::size_t index) const;
    bool isDirectory(std::size_t index) const;
    // The entry's uncompressed size as the archive states it.
    std::uint64_t size(std::size_t index) const;
    std::optional<std::size_t> find(std::string_view name) const;

    // The uncompressed content; the CRC and the stated size are checked. Throws Error for a
    // damaged entry or an index out of range.
    Bytes content(std::size_t index) const;

    // Writes every entry below `target`: folders are created, files written atomically (AtomicFileBatch).
    // Every name is checked first (ZipEntryName); when one is unsafe the whole archive is
    // refused with Error and nothing is written. Returns the number of files written.
    std::size_t extractAll(const std::filesystem::path& target) const;

private:
    struct Impl;
    explicit ZipReader(std::unique_ptr<Impl> impl);
    void checkIndex(std::size_t index) const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
