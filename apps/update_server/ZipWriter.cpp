/*
 * Collects files for a zip archive and has libzip write them all at the end. The constructor opens
 * the archive, add() registers entries whose bytes stay in this object, and commit() closes it. A
 * null archive_ marks a finished writer, on which add() and commit() throw; one destroyed earlier
 * discards its entries.
 */
#include "ZipWriter.h"

#include <zip.h>

#include "platform/core/Error.h"
#include "platform/io/ZipEntryName.h"

namespace update_server {

ZipWriter::ZipWriter(std::filesystem::path path) : path_(std::move(path)) {
    int error = 0;
    archive_ = zip_open(path_.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive_) {
        // A failed open leaves no archive to ask for its error, so the text is made from the bare
        // code.
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const std::string message = zip_error_strerror(&details);
        zip_error_fini(&details);
        throw platform::Error("cannot create " + path_.string() + ": " + message);
    }
}

ZipWriter::~ZipWriter() {
    if (archive_) zip_discard(archive_);
}

void ZipWriter::fail(const std::string& what) const {
    throw platform::Error("cannot write " + path_.string() + ": " + what + ": " + zip_strerror(archive_));
}

void ZipWriter::add(const std::string& name, platform::Bytes content) {
    if (!archive_) throw platform::Error("the archive " + path_.string() + " is already written");
    if (!platform::ZipEntryName::safe(name) || platform::ZipEntryName::isFolder(name))
        throw platform::Error("\"" + name + "\" is not a safe file name for an archive");
    if (!names_.insert(name).second) throw platform::Error("\"" + name + "\" is in the archive twice");
    const platform::Bytes& kept = contents_.emplace_back(std::move(content));
    // The last argument, 0, keeps libzip from freeing the buffer, which contents_ owns.
    zip_source_t* source = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
    if (!source) fail("no memory for " + name);
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    // libzip owns the source only once the add has succeeded; until then it must be freed here.
    if (index < 0) {
        zip_source_free(source);
        fail("cannot add " + name);
    }
    if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0)
        fail("cannot compress " + name);
}

void ZipWriter::commit() {
    if (!archive_) throw platform::Error("the archive " + path_.string() + " is already written");
    // libzip writes a temporary file beside the target and renames it into place.
    if (zip_close(archive_) != 0) fail("closing failed");
    // A successful close has freed the archive, so the destructor must not discard it. After a
    // failed one it is still open, for fail() to read and the destructor to discard.
    archive_ = nullptr;
}

}  // namespace update_server
