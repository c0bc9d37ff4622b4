#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace platform {

// Replaces a file's whole content so that a crash never leaves half a file: the bytes go
// to a temporary file in the same folder, are flushed to the disk, and the temporary file
// is renamed over the old one. Missing parent folders are created. An existing file keeps
// its permission bits; a new one gets the usual 0666 less the umask.
class AtomicFile {
public:
    // Throws Error when the file cannot be written; the old file is then left untouched
    // and no temporary file stays behind.
    static void write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    static void write(const std::filesystem::path& path, std::string_view text);
    // Replaces `path` with a byte-for-byte copy of `source`, read piece by piece.
    static void copy(const std::filesystem::path& source, const std::filesystem::path& path);
};

}  // namespace platform
