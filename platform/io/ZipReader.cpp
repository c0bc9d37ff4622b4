#include "platform/io/ZipReader.h"

#include <zip.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/core/Error.h"
#include "platform/io/AtomicFileBatch.h"
#include "platform/io/ZipEntryName.h"

namespace platform {
namespace {

std::string describe(int code) {
    if (code == ZIP_ER_NOZIP) return "not a zip archive";
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using EntryHandle = std::unique_ptr<zip_file_t, EntryCloser>;

}  // namespace

struct ZipReader::Impl {
    Bytes data;  // the archive's bytes when it was opened from memory; libzip reads them in place
    std::unique_ptr<zip_t, ArchiveCloser> archive;
    std::size_t count = 0;

    zip_stat_t stat(std::size_t index) const {
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(archive.get(), index, 0, &info) != 0)
            throw Error("cannot read zip entry " + std::to_string(index) + ": " +
                        zip_strerror(archive.get()));
        return info;
    }
};

ZipReader::ZipReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    const zip_int64_t count = zip_get_num_entries(impl_->archive.get(), 0);
    impl_->count = count > 0 ? static_cast<std::size_t>(count) : 0;
}

ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

ZipReader ZipReader::openFile(const std::filesystem::path& path) {
    // libzip takes an empty file for an empty archive; it is no archive at all.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0)
        throw Error("cannot open zip archive " + path.string() + ": " + describe(ZIP_ER_NOZIP));
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) throw Error("cannot open zip archive " + path.string() + ": " + describe(code));
    auto impl = std::make_unique<Impl>();
    impl->archive.reset(archive);
    return ZipReader(std::move(impl));
}

ZipReader ZipReader::openBytes(Bytes bytes) {
    if (bytes.empty()) throw Error("cannot open zip archive from memory: " + describe(ZIP_ER_NOZIP));
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(impl->data.data(), impl->data.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        const std::string reason = describe(zip_error_code_zip(&error));
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        throw Error("cannot open zip archive from memory: " + reason);
    }
    zip_error_fini(&error);
    impl->archive.reset(archive);
    return ZipReader(std::move(impl));
}

std::size_t ZipReader::entryCount() const {
    return impl_->count;
}

void ZipReader::checkIndex(std::size_t index) const {
    if (index >= impl_->count)
        throw Error("zip entry " + std::to_string(index) + " out of range (" + std::to_string(impl_->count) +
                    " entries)");
}

std::string ZipReader::name(std::size_t index) const {
    checkIndex(index);
    const char* name = zip_get_name(impl_->archive.get(), index, ZIP_FL_ENC_GUESS);
    return name ? name : "";
}

bool ZipReader::isDirectory(std::size_t index) const {
    return ZipEntryName::isFolder(name(index));
}

std::uint64_t ZipReader::size(std::size_t index) const {
    checkIndex(index);
    return impl_->stat(index).size;
}

std::optional<std::size_t> ZipReader::find(std::string_view name) const {
    const zip_int64_t index = zip_name_locate(impl_->archive.get(), std::string(name).c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) return std::nullopt;
    return static_cast<std::size_t>(index);
}

Bytes ZipReader::content(std::size_t index) const {
    checkIndex(index);
    const zip_stat_t info = impl_->stat(index);
    const std::string entryName = info.name ? info.name : std::to_string(index);
    auto damaged = [&](const std::string& why) { return Error("damaged zip entry \"" + entryName + "\": " + why); };

    EntryHandle entry(zip_fopen_index(impl_->archive.get(), index, 0));
    if (!entry) throw damaged(zip_strerror(impl_->archive.get()));

    // The stated size is only a hint: a damaged header must not make us allocate gigabytes.
    constexpr std::uint64_t trustedSize = std::uint64_t{64} << 20;
    Bytes bytes(static_cast<std::size_t>(std::min<std::uint64_t>(info.size, trustedSize)) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) bytes.resize(bytes.size() * 2);
        // libzip compares the CRC when the entry has been read to its end, and reports a
        // mismatch as a read error here.
        const zip_int64_t n = zip_fread(entry.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) throw damaged(zip_file_strerror(entry.get()));
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if ((info.valid & ZIP_STAT_SIZE) && done != info.size)
        throw damaged("holds " + std::to_string(done) + " bytes, the archive states " + std::to_string(info.size));
    bytes.resize(done);
    return bytes;
}

std::size_t ZipReader::extractAll(const std::filesystem::path& target) const {
    std::vector<std::filesystem::path> destinations;
    destinations.reserve(impl_->count);
    for (std::size_t i = 0; i < impl_->count; ++i) {
        const std::string entryName = name(i);
        auto destination = ZipEntryName::resolve(target, entryName);
        if (!destination) throw Error("refused zip archive: unsafe entry name \"" + entryName + "\"");
        destinations.push_back(std::move(*destination));
    }

    AtomicFileBatch batch;
    std::size_t files = 0;
    for (std::size_t i = 0; i < impl_->count; ++i) {
        if (isDirectory(i)) {
            std::error_code error;
            std::filesystem::create_directories(destinations[i], error);
            if (error) throw Error("cannot create folder " + destinations[i].string() + ": " + error.message());
            continue;
        }
        batch.add(destinations[i], content(i));
        ++files;
    }
    batch.commit();
    return files;
}

}  // namespace platform
