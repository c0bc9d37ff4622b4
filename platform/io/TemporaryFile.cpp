#include "platform/io/TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/core/Error.h"

namespace platform {
namespace {

[[noreturn]] void fail(const std::filesystem::path& target, std::string_view what, int error) {
    throw Error("cannot write " + target.string() + ": " + std::string(what) + ": " + std::strerror(error));
}

}  // namespace

TemporaryFile::TemporaryFile(std::filesystem::path target)
    : target_(std::filesystem::absolute(target).lexically_normal()) {
    if (!target_.has_filename()) throw Error("cannot write " + target.string() + ": not a file name");
    std::error_code error;
    std::filesystem::create_directories(target_.parent_path(), error);
    if (error) fail(target_, "cannot create its folder", error.value());

    static std::atomic<unsigned> counter{0};
    const std::string stem = std::string(".").append(target_.filename().string()) + ".tmp-" + std::to_string(::getpid()) + "-";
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
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::fchmod(fd_, info.st_mode & 07777);
}

void TemporaryFile::writeAll(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(target_, "write failed", errno);
        done += static_cast<std::size_t>(n);
    }
}

void TemporaryFile::startWriteback() {
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);  // only a hint; syncAndClose is the guarantee
}

void TemporaryFile::syncAndClose() {
    if (::fsync(fd_) != 0) fail(target_, "fsync failed", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(target_, "close failed", errno);
}

void TemporaryFile::renameOverTarget() {
    if (::rename(path_.c_str(), target_.c_str()) != 0) fail(target_, "rename failed", errno);
    renamed_ = true;
}

void TemporaryFile::syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace platform
