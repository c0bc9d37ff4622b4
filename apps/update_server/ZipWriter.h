#pragma once

#include <filesystem>
#include <list>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

struct zip;

namespace update_server {

// Writes a new zip archive (libzip), entries deflated, names stored as UTF-8. The archive
// appears at its path only when commit() succeeds; a writer dropped before that leaves
// nothing behind.
class ZipWriter {
public:
    // Throws Error when the path exists already or cannot be created.
    explicit ZipWriter(std::filesystem::path path);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ~ZipWriter();

    // Throws Error for a name already added, or one that is not a safe relative name.
    void add(const std::string& name, platform::Bytes content);
    // Throws Error when the archive cannot be written.
    void commit();

private:
    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path path_;
    zip* archive_ = nullptr;
    std::list<platform::Bytes> contents_;  // libzip reads them only in commit(); a list keeps them in place
    std::set<std::string> names_;
};

}  // namespace update_server
