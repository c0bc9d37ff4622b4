#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace platform {

// The temporary file that AtomicFile and AtomicFileBatch write before renaming it over its
// target: a new file beside the target, deleted again unless it was renamed into place.
// Every failure throws Error naming the target.
class TemporaryFile {
public:
    // Creates the target's folder when missing, and the temporary file in it.
    explicit TemporaryFile(std::filesystem::path target);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::filesystem::path& target() const { return target_; }

    // Takes the permission bits of the file it will replace, if there is one.
    void keepModeOfTarget();
    void writeAll(std::span<const std::uint8_t> bytes);
    // Starts sending the data to the disk without waiting, so that a later flush is short.
    void startWriteback();
    // Waits until the data is on the disk, then closes the file.
    void syncAndClose();
    void renameOverTarget();

    // Makes renames in the folder durable. Some file systems cannot sync a folder; the
    // data is safe by then, so that is not worth failing a write for.
    static void syncFolder(const std::filesystem::path& folder);

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    int fd_ = -1;
    bool renamed_ = false;
};

}  // namespace platform
