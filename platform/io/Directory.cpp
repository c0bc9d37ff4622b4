/*
 * Reads, writes and deletes files named relative to one root folder. Names go through resolve(),
 * which throws for a name that ZipEntryName refuses. Changes first check that the directory is
 * writable, and writes then go through AtomicFile. A file that cannot be read gives an empty
 * optional, whereas a refused name or a failed change throws Error.
 */
#include "platform/io/Directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/core/Error.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/FileUrl.h"
#include "platform/io/ZipEntryName.h"

namespace platform {
namespace {

std::optional<Bytes> readWholeFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // A folder can be opened for reading too, so the type is checked, and on the open descriptor:
    // that is the very file read below, even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than stated, so that the end shows without growing the buffer.
    Bytes bytes(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    // A 10-byte file gets 11 bytes of room: one read typically returns 10, the next asks for 1 and
    // gets 0, the end.
    for (;;) {
        // With a full buffer the next read would ask for 0 bytes and return 0, which would pass
        // for the end and cut the file short.
        if (done == bytes.size()) bytes.resize(bytes.size() * 2);  // the file has grown
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before it read anything; nothing is lost by asking again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

}  // namespace

Directory::Directory(std::filesystem::path root, Access access)
    : root_(std::filesystem::absolute(root).lexically_normal()), access_(access) {
    // A root given as "data/" still ends in a slash after normalizing and so has no file name; its
    // parent path is the same folder without the slash. The file system root stays as it is.
    if (!root_.has_filename() && root_ != root_.root_path()) root_ = root_.parent_path();
}

std::filesystem::path Directory::resolve(std::string_view relative) const {
    auto path = ZipEntryName::resolve(root_, relative);
    if (!path) throw Error("refused file name \"" + std::string(relative) + "\" in " + root_.string());
    return *path;
}

bool Directory::exists(std::string_view relative) const {
    std::error_code error;
    // With the error argument a failed lookup, such as a folder that may not be searched, counts
    // as absent instead of throwing.
    return std::filesystem::exists(resolve(relative), error);
}

std::optional<Bytes> Directory::readFile(std::string_view relative) const {
    return readWholeFile(resolve(relative));
}

std::optional<std::string> Directory::readText(std::string_view relative) const {
    auto bytes = readFile(relative);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void Directory::writeFile(std::string_view relative, const Bytes& bytes) const {
    requireWritable("write", relative);
    AtomicFile::write(resolve(relative), bytes);
}

void Directory::writeText(std::string_view relative, std::string_view text) const {
    requireWritable("write", relative);
    AtomicFile::write(resolve(relative), text);
}

bool Directory::remove(std::string_view relative) const {
    requireWritable("delete", relative);
    std::error_code error;
    // Takes a folder with all it contains. A missing path is no error but a count of 0, so the
    // result is false.
    const auto removed = std::filesystem::remove_all(resolve(relative), error);
    if (error) throw Error("cannot delete " + resolve(relative).string() + ": " + error.message());
    return removed > 0;
}

std::string Directory::url() const {
    return FileUrl::fromPath(root_);
}

void Directory::requireWritable(std::string_view operation, std::string_view relative) const {
    if (isReadOnly())
        throw Error("cannot " + std::string(operation) + " \"" + std::string(relative) + "\": " + root_.string() +
                    " is read only");
}

}  // namespace platform
