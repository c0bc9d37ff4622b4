#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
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
// or a damaged entry (CRC, size) writes nothing at all. An update archive of a version
// (moduleVersion) also writes nothing when a module signature in it (ModuleSignature)
// names another version: an older signed build of a module cannot come back as a newer one.
class ArchiveUnpacker {
public:
    struct Result {
        // NotSaved: the archive itself could not be put in place (see ArchiveUnpackerJob).
        // Damaged: an entry fails its CRC or size check. Failed: the archive is sound but
        // its files could not be written (disk full, a file where a folder must go).
        enum class Outcome { Written, NotSaved, NotAnArchive, UnsafeName, TooLarge, WrongVersion, Damaged, Failed };
        Outcome outcome = Outcome::Written;
        std::string reason;  // why it was refused or failed, naming the entry
        std::size_t written = 0;
        bool ok() const { return outcome == Outcome::Written; }
        bool refused() const {
            return outcome == Outcome::UnsafeName || outcome == Outcome::TooLarge || outcome == Outcome::WrongVersion;
        }
        // Refused or damaged: fetching the same file again would give the same result.
        bool badContent() const { return refused() || outcome == Outcome::NotAnArchive || outcome == Outcome::Damaged; }
    };

    // stop: when set (from another thread), the work is abandoned and nothing is written.
    // moduleVersion: the version an update archive is applied as; none for the install archive.
    static Result unpack(const platform::ZipReader& archive, const std::filesystem::path& documents,
                         const platform::ZipLimits& limits, const std::atomic<bool>* stop = nullptr,
                         std::optional<std::uint32_t> moduleVersion = std::nullopt);
    // Opens the archive file first, streaming from it; a file that is not a zip archive
    // gives NotAnArchive. onOpened runs once the archive has been read, before unpacking.
    static Result unpackFile(const std::filesystem::path& archive, const std::filesystem::path& documents,
                             const platform::ZipLimits& limits, const std::atomic<bool>* stop = nullptr,
                             const std::function<void()>& onOpened = {},
                             std::optional<std::uint32_t> moduleVersion = std::nullopt);
};

}  // namespace launcher
