#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/io/ZipLimits.h"

namespace platform {
class ZipReader;
}  // namespace platform

namespace launcher {

// Writes the files of an install or update archive into the documents directory. Entry
// names are paths relative to that directory; names without "." (folders) are skipped.
// Every entry is checked before any file is replaced: an archive holding an unsafe name
// (absolute, a ".." part, landing outside the directory), an entry larger than the limits,
// or a damaged entry (CRC, size) writes nothing at all.
class ArchiveUnpacker {
public:
    struct Result {
        // NotSaved: the archive itself could not be put in place (see ArchiveUnpackerJob).
        // Damaged: an entry fails its CRC or size check. Failed: the archive is sound but
        // its files could not be written (disk full, a file where a folder must go).
        enum class Outcome { Written, NotSaved, NotAnArchive, UnsafeName, TooLarge, Damaged, Failed };
        Outcome outcome = Outcome::Written;
        std::string reason;  // why it was refused or failed, naming the entry
        std::size_t written = 0;
        bool ok() const { return outcome == Outcome::Written; }
        bool refused() const { return outcome == Outcome::UnsafeName || outcome == Outcome::TooLarge; }
        // Refused or damaged: fetching the same file again would give the same result.
        bool badContent() const { return refused() || outcome == Outcome::NotAnArchive || outcome == Outcome::Damaged; }
    };

    // stop: when set (from another thread), the work is abandoned and nothing is written.
    static Result unpack(const platform::ZipReader& archive, const std::filesystem::path& documents,
                         const platform::ZipLimits& limits, const std::atomic<bool>* stop = nullptr);
    // Opens the archive file first, streaming from it; a file that is not a zip archive
    // gives NotAnArchive. onOpened runs once the archive has been read, before unpacking.
    static Result unpackFile(const std::filesystem::path& archive, const std::filesystem::path& documents,
                             const platform::ZipLimits& limits, const std::atomic<bool>* stop = nullptr,
                             const std::function<void()>& onOpened = {});
};

}  // namespace launcher
