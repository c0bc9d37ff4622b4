#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/io/ZipLimits.h"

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

    // The uncompressed content; the CRC and the stated size are checked, and an entry that
    // states or inflates to more than maxBytes is refused. Throws Error for a damaged or
    // refused entry or an index out of range. Memory grows with the data actually read,
    // never with what the header claims.
    Bytes content(std::size_t index, std::uint64_t maxBytes = ZipLimits{}.maxEntryBytes) const;
    // The same checks, handing the content to `sink` in pieces of at most 256 KiB.
    void read(std::size_t index, std::uint64_t maxBytes,
              const std::function<void(std::span<const std::uint8_t>)>& sink) const;

    struct Extraction {
        ZipLimits limits;
        // Which entries to write, by name; empty: all. Every name is checked all the same.
        std::function<bool(std::string_view name)> wanted;
        // Set from another thread to abandon the extraction (it throws Error, nothing is written).
        const std::atomic<bool>* stop = nullptr;
    };
    struct Refusal {
        enum class Kind { UnsafeName, TooLarge } kind;
        std::string reason;
    };
    // Why extractAll would refuse the archive without writing: an unsafe name (ZipEntryName),
    // or a wanted entry, or all of them together, stating more than the limits.
    std::optional<Refusal> refusal(const std::filesystem::path& target, const Extraction& options) const;

    // Writes the wanted entries below `target`, streamed through one AtomicFileBatch: every
    // entry is checked (names, limits, sizes, CRCs) before any file is replaced, so a refused
    // or damaged archive leaves `target` as it was. Folders are created. Throws Error;
    // returns the number of files written.
    std::size_t extractAll(const std::filesystem::path& target) const { return extractAll(target, Extraction{}); }
    std::size_t extractAll(const std::filesystem::path& target, const Extraction& options) const;

private:
    struct Impl;
    class EntryStream;
    explicit ZipReader(std::unique_ptr<Impl> impl);
    void checkIndex(std::size_t index) const;
    std::optional<Refusal> check(const std::filesystem::path& target, const Extraction& options,
                                 std::vector<std::filesystem::path>* destinations) const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
