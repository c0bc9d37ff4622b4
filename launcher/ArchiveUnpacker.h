#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {
class Directory;
class ZipReader;
}  // namespace platform

namespace launcher {

// Writes the files of an install or update archive into the documents directory. Entry
// names are paths relative to that directory; names without "." (folders) are skipped.
// An archive holding any name that is absolute, has a ".." part or would land outside the
// directory is refused whole: nothing of it is written.
class ArchiveUnpacker {
public:
    struct Result {
        bool refused = false;
        std::string reason;      // why it was refused or failed
        std::size_t written = 0;
        bool ok() const { return !refused && reason.empty(); }
    };

    static Result unpack(const platform::ZipReader& archive, const platform::Directory& documents);
    // Opens the archive file first; a file that is not a zip archive fails with a reason.
    static Result unpackFile(const std::filesystem::path& archive, const platform::Directory& documents);
};

}  // namespace launcher
