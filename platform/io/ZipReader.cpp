/*
 * Opens a zip archive from a file or from memory through libzip and gives out names, sizes and
 * contents by entry index. Both open methods fill an Impl that owns the libzip handle, and the
 * constructor takes the entry count from it. Content is read through EntryStream, which holds the
 * data to the stated size and the caller's limit; content() collects the pieces and read() passes
 * them on. extractAll() runs check() over the whole archive first, then streams the wanted files
 * into one batch, commits it and creates the folders last.
 */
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
    // zip_discard closes without writing anything back and, unlike zip_close, cannot fail, which
    // suits a destructor.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using EntryHandle = std::unique_ptr<zip_file_t, EntryCloser>;

}  // namespace

struct ZipReader::Impl {
    // Declared before archive, so it is destroyed after it: libzip may still refer to these bytes
    // while the handle closes.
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

// Defaulted here because Impl is incomplete in the header. A moved-from reader has no Impl and may
// only be assigned to or destroyed.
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
    // The bytes move to their final place before libzip gets their address. The Impl stays where
    // it is on the heap when the reader is moved, so the address holds; data must not be changed
    // or resized afterwards.
    impl->data = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(impl->data.data(), impl->data.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        const std::string reason = describe(zip_error_code_zip(&error));
        // An opened archive takes over the source; after a failure it is still ours to free.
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
    // A null from libzip becomes an empty name, which ZipEntryName refuses, so check() turns such
    // an archive down as unsafe.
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
    // The copy supplies the terminating NUL that a string_view need not have.
    const zip_int64_t index = zip_name_locate(impl_->archive.get(), std::string(name).c_str(), ZIP_FL_ENC_GUESS);
    if (index < 0) return std::nullopt;
    return static_cast<std::size_t>(index);
}

// Reads one entry after checking what it states against the limit, and checks while it
// reads that the data does not run past the stated size.
class ZipReader::EntryStream {
public:
    EntryStream(const Impl& impl, std::size_t index, std::uint64_t maxBytes) {
        const zip_stat_t info = impl.stat(index);
        name_ = info.name ? info.name : std::to_string(index);
        sizeKnown_ = (info.valid & ZIP_STAT_SIZE) != 0;
        // With no stated size the limit takes its place, so next() still has a bound to hold the
        // data to.
        stated_ = sizeKnown_ ? info.size : maxBytes;
        if (stated_ > maxBytes)
            throw Error("refused zip entry \"" + name_ + "\": it states " + std::to_string(stated_) +
                        " bytes, more than the limit of " + std::to_string(maxBytes));
        entry_.reset(zip_fopen_index(impl.archive.get(), index, 0));
        if (!entry_) throw damaged(zip_strerror(impl.archive.get()));
    }

    std::uint64_t stated() const { return stated_; }

    // Up to `room` bytes into `out`; 0 at the end, where libzip has compared the CRC.
    std::size_t next(std::uint8_t* out, std::size_t room) {
        // One byte more than may come is enough to notice data past the stated size.
        const std::uint64_t left = stated_ - done_;
        // With 10 bytes stated, 8 read and room for 100, left is 2 and 3 bytes are asked for; if
        // all 3 come, done_ is 11 and the entry is refused. When this branch is taken, left + 1
        // never exceeds room.
        const std::size_t ask = left < room ? static_cast<std::size_t>(left) + 1 : room;
        const zip_int64_t n = zip_fread(entry_.get(), out, ask);
        if (n < 0) throw damaged(zip_file_strerror(entry_.get()));
        done_ += static_cast<std::uint64_t>(n);
        if (done_ > stated_) throw damaged("inflates to more than the " + std::to_string(stated_) + " bytes it states");
        // A short entry shows only at its end, and only where the archive stated a size; otherwise
        // stated_ is merely the limit.
        if (n == 0 && sizeKnown_ && done_ != stated_)
            throw damaged("holds " + std::to_string(done_) + " bytes, the archive states " + std::to_string(stated_));
        return static_cast<std::size_t>(n);
    }

private:
    Error damaged(const std::string& why) const { return Error("damaged zip entry \"" + name_ + "\": " + why); }

    std::string name_;
    bool sizeKnown_ = false;
    std::uint64_t stated_ = 0;
    std::uint64_t done_ = 0;
    EntryHandle entry_;
};

Bytes ZipReader::content(std::size_t index, std::uint64_t maxBytes) const {
    checkIndex(index);
    EntryStream stream(*impl_, index, maxBytes);
    // Grows with the data that comes, up to one byte past the stated size.
    const std::uint64_t most = stream.stated() + 1;
    // Starts at 1 MiB or less and doubles: an entry stating 3 MiB goes through 1 MiB, 2 MiB and 3
    // MiB + 1 byte. The spare byte keeps room above zero to the end, so a 0 from next() means the
    // end and not a full buffer.
    Bytes bytes(static_cast<std::size_t>(std::min<std::uint64_t>(most, std::uint64_t{1} << 20)));
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(most, bytes.size() * 2)));
        const std::size_t n = stream.next(bytes.data() + done, bytes.size() - done);
        if (n == 0) break;
        done += n;
    }
    bytes.resize(done);
    return bytes;
}

// The sink gets pieces before the CRC of the whole entry has been compared, so what it received
// counts only once read() has returned. An empty entry never calls it.
void ZipReader::read(std::size_t index, std::uint64_t maxBytes,
                     const std::function<void(std::span<const std::uint8_t>)>& sink) const {
    checkIndex(index);
    EntryStream stream(*impl_, index, maxBytes);
    constexpr std::uint64_t kPiece = 256 << 10;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, stream.stated() + 1)));
    while (const std::size_t n = stream.next(buffer.data(), buffer.size())) sink(std::span(buffer.data(), n));
}

std::optional<ZipReader::Refusal> ZipReader::refusal(const std::filesystem::path& target,
                                                     const Extraction& options) const {
    return check(target, options, nullptr);
}

// Names are tested in a pass of their own, so an unsafe name is reported before a size, even for
// entries that are not wanted. destinations, when given, gets one path per entry in index order,
// folders and unwanted entries included, because extractAll looks paths up by entry index.
std::optional<ZipReader::Refusal> ZipReader::check(const std::filesystem::path& target, const Extraction& options,
                                                   std::vector<std::filesystem::path>* destinations) const {
    for (std::size_t i = 0; i < impl_->count; ++i) {
        const std::string entryName = name(i);
        auto destination = ZipEntryName::resolve(target, entryName);
        if (!destination) return Refusal{Refusal::Kind::UnsafeName, "unsafe entry name \"" + entryName + "\""};
        if (destinations) destinations->push_back(std::move(*destination));
    }
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < impl_->count; ++i) {
        const std::string entryName = name(i);
        if (ZipEntryName::isFolder(entryName) || (options.wanted && !options.wanted(entryName))) continue;
        const std::uint64_t stated = impl_->stat(i).size;
        if (stated > options.limits.maxEntryBytes)
            return Refusal{Refusal::Kind::TooLarge, "entry \"" + entryName + "\" states " + std::to_string(stated) +
                                                        " bytes, more than the limit of " +
                                                        std::to_string(options.limits.maxEntryBytes) + " for one entry"};
        total += stated;
        // Reaching a limit exactly is allowed: with the defaults four entries of 512 MiB make 2
        // GiB and pass, one byte more is refused.
        if (total > options.limits.maxArchiveBytes)
            return Refusal{Refusal::Kind::TooLarge, "the entries state more than the limit of " +
                                                        std::to_string(options.limits.maxArchiveBytes) +
                                                        " bytes for one archive"};
    }
    return std::nullopt;
}

std::size_t ZipReader::extractAll(const std::filesystem::path& target, const Extraction& options) const {
    std::vector<std::filesystem::path> destinations;
    destinations.reserve(impl_->count);
    if (const auto refused = check(target, options, &destinations))
        throw Error("refused zip archive: " + refused->reason);

    AtomicFileBatch batch(0);  // nothing is replaced before every entry has been read whole
    // Folder entries wait until the batch is committed, so a damaged file entry found on the way
    // does not leave them behind.
    std::vector<std::filesystem::path> folders;
    std::size_t files = 0;
    for (std::size_t i = 0; i < impl_->count; ++i) {
        const std::string entryName = name(i);
        if (options.wanted && !options.wanted(entryName)) continue;
        if (ZipEntryName::isFolder(entryName)) {
            folders.push_back(destinations[i]);
            continue;
        }
        batch.add(destinations[i], [&](const AtomicFileBatch::Sink& sink) {
            read(i, options.limits.maxEntryBytes, [&](std::span<const std::uint8_t> piece) {
                // Asked once per piece, so a stop takes effect within 256 KiB of data; the
                // exception leaves before commit() is reached.
                if (options.stop && options.stop->load()) throw Error("extraction stopped");
                sink(piece);
            });
        });
        ++files;
    }
    batch.commit();
    for (const auto& folder : folders) {
        std::error_code error;
        // The return value is false for a folder that already exists, so only the error code tells
        // a failure.
        std::filesystem::create_directories(folder, error);
        if (error) throw Error("cannot create folder " + folder.string() + ": " + error.message());
    }
    return files;
}

}  // namespace platform
