#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {

// A folder the system reads and writes by relative names: the application directory (read
// only) and the documents directory (read and write). Names are checked like archive
// entries (ZipEntryName): absolute names, ".." parts, backslashes and names that resolve
// outside the folder raise Error, whatever the operation.
class Directory {
public:
    enum class Access { ReadOnly, ReadWrite };

    // The folder need not exist yet; a writable one is created by the first write.
    Directory(std::filesystem::path root, Access access);

    static Directory readOnly(std::filesystem::path root) { return {std::move(root), Access::ReadOnly}; }
    static Directory writable(std::filesystem::path root) { return {std::move(root), Access::ReadWrite}; }

    bool isReadOnly() const { return access_ == Access::ReadOnly; }

    bool exists(std::string_view relative) const;
    // The whole file; nothing when it is missing, is a folder or cannot be read.
    std::optional<Bytes> readFile(std::string_view relative) const;
    std::optional<std::string> readText(std::string_view relative) const;

    // Creates or replaces the file atomically (AtomicFile), creating parent folders.
    // Throws Error on a read-only directory or when the write fails.
    void writeFile(std::string_view relative, const Bytes& bytes) const;
    void writeText(std::string_view relative, std::string_view text) const;

    // Deletes a file, or a folder with its content. False when there was nothing to delete.
    // Throws Error on a read-only directory or when the deletion fails.
    bool remove(std::string_view relative) const;

    // The absolute path a relative name stands for (Error when the name is refused).
    std::filesystem::path resolve(std::string_view relative) const;

    // The folder itself, absolute, without a trailing "/".
    const std::filesystem::path& path() const { return root_; }
    std::string nativePath() const { return root_.string(); }
    std::string url() const;  // "file:///...", percent-encoded

private:
    void requireWritable(std::string_view operation, std::string_view relative) const;

    std::filesystem::path root_;
    Access access_;
};

}  // namespace platform
