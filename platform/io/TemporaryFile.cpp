/*
 * Writes a new version of a file under a temporary name in the target's folder and renames it into
 * place, so the target's name leads to the old content or the new, not a mixture. After
 * construction the order is mode and bytes while the descriptor is open, then syncAndClose,
 * directly or after closeUnsynced, then renameOverTarget, then syncFolder to make the rename last.
 * An object destroyed before its rename deletes its file. removeStale clears what ended processes
 * left behind.
 */
#include "platform/io/TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <limits>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/core/Error.h"

namespace platform {
namespace {

constexpr std::string_view kMarker = ".tmp-";
// Enough of the target's name to tell by eye what a left-over file was for.
constexpr std::size_t kKeptNameBytes = 64;

[[noreturn]] void fail(const std::filesystem::path& target, std::string_view what, int error) {
    throw Error("cannot write " + target.string() + ": " + std::string(what) + ": " + std::strerror(error));
}

// The first bytes of a name, cut at a character boundary so the result stays UTF-8.
std::string startOf(const std::string& name) {
    if (name.size() <= kKeptNameBytes) return name;
    // name[64] is the first byte dropped. If it continues a character, the cut moves back to where
    // that character starts: one on bytes 63 to 65 gives a cut at 63.
    std::size_t end = kKeptNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in a temporary name, or 0 when the name is not one.
long ownerOf(const std::string& name) {
    // The last marker counts, as the target's own name may contain one. ".a.tmp-12-3" has it at 2
    // and belongs to process 12.
    const std::size_t marker = name.rfind(kMarker);
    if (name.size() < 2 || name[0] != '.' || marker == std::string::npos || marker < 2) return 0;
    const std::string_view rest = std::string_view(name).substr(marker + kMarker.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1)))
        return 0;
    return std::stol(std::string(rest.substr(0, dash)));
}

bool processRuns(long pid) {
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but may not
    // be signalled by this user.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

TemporaryFile::TemporaryFile(std::filesystem::path target)
    : target_(std::filesystem::absolute(target).lexically_normal()) {
    if (!target_.has_filename()) throw Error("cannot write " + target.string() + ": not a file name");
    std::error_code error;
    std::filesystem::create_directories(target_.parent_path(), error);
    if (error) fail(target_, "cannot create its folder", error.value());

    // Shared by all threads, so names within the process differ. A clash can come from a file left
    // by an earlier process with the same id; the next number is then tried.
    static std::atomic<unsigned> counter{0};
    std::string stem = ".";
    stem.append(startOf(target_.filename().string())).append(kMarker).append(std::to_string(::getpid())).append("-");
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = target_.parent_path() / (stem + std::to_string(counter.fetch_add(1)));
        // 0666 lets the umask decide the mode, as for any newly created file.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        if (errno != EEXIST) fail(target_, "cannot create a temporary file", errno);
    }
    fail(target_, "cannot create a temporary file", EEXIST);
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
}

void TemporaryFile::keepModeOfTarget() {
    // Needs the open descriptor, so it must run before the file is closed. A missing target leaves
    // the mode from the umask.
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::fchmod(fd_, info.st_mode & 07777);
}

void TemporaryFile::writeAll(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(target_, "write failed", errno);
        // write may take only part: of 10 bytes it may accept 6, and the next pass offers the
        // other 4.
        done += static_cast<std::size_t>(n);
    }
}

void TemporaryFile::startWriteback() {
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);  // only a hint; syncAndClose is the guarantee
}

void TemporaryFile::closeUnsynced() {
    const int fd = fd_;
    // Cleared before close, so the destructor cannot close the number again after another thread
    // has been given it.
    fd_ = -1;
    closed_ = true;
    if (::close(fd) != 0) fail(target_, "close failed", errno);
}

void TemporaryFile::syncAndClose() {
    // A flush through a new descriptor carries the data written through the old one: the
    // pages belong to the file, not to the descriptor.
    if (closed_) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) fail(target_, "cannot open the temporary file again", errno);
    closed_ = false;
    if (::fsync(fd_) != 0) fail(target_, "fsync failed", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(target_, "close failed", errno);
}

void TemporaryFile::renameOverTarget() {
    if (::rename(path_.c_str(), target_.c_str()) != 0) fail(target_, "rename failed", errno);
    // Set after success alone; otherwise the destructor still removes the file.
    renamed_ = true;
}

// The new name is an entry in the folder, so it needs a flush of its own. Failures are not
// reported.
void TemporaryFile::syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool TemporaryFile::isTemporaryName(const std::string& name) {
    return ownerOf(name) != 0;
}

std::size_t TemporaryFile::removeStale(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError) || entry.is_symlink(typeError)) continue;
        const long owner = ownerOf(entry.path().filename().string());
        // Files with this process's own id count as stale too, so call this while no TemporaryFile
        // of this process is in use below the folder.
        if (owner == 0 || (owner != ::getpid() && processRuns(owner))) continue;
        if (fs::remove(entry.path(), typeError)) ++removed;
    }
    return removed;
}

}  // namespace platform
