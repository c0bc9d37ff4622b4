#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace platform {

// The temporary file that AtomicFile and AtomicFileBatch write before renaming it over its
// target: a new file beside the target, deleted again unless it was renamed into place.
// Its name is "." + the start of the target's name + ".tmp-<pid>-<n>", short enough that
// every target name the file system accepts can be written. Every failure throws Error
// naming the target.
class TemporaryFile {
public:
    // Creates the target's folder when missing, and the temporary file in it.
    explicit TemporaryFile(std::filesystem::path target);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& path() const { return path_; }

    // Takes the permission bits of the file it will replace, if there is one.
    void keepModeOfTarget();
    void writeAll(std::span<const std::uint8_t> bytes);
    // Starts sending the data to the disk without waiting, so that a later flush is short.
    void startWriteback();
    // Closes the file without waiting for the disk, so that many can wait for their
    // flush without holding a descriptor each; syncAndClose opens it again to flush.
    void closeUnsynced();
    // Waits until the data is on the disk, then closes the file.
    void syncAndClose();
    void renameOverTarget();

    // Makes renames in the folder durable. Some file systems cannot sync a folder; the
    // data is safe by then, so that is not worth failing a write for.
    static void syncFolder(const std::filesystem::path& folder);

    // Deletes the temporary files that a killed process left anywhere below `folder`: only
    // regular files named in this class's pattern whose process no longer runs (or is this
    // one). Symbolic links are not followed. Returns how many were deleted.
    static std::size_t removeStale(const std::filesystem::path& folder);
    // True for a name in the pattern above.
    static bool isTemporaryName(const std::string& name);

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    int fd_ = -1;
    bool closed_ = false;
    bool renamed_ = false;
};

}  // namespace platform
