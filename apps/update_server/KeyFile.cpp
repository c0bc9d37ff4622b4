/*
 * Puts a key pair into two new files and reads a key text back. writePair() refuses existing
 * targets first, then sends each key through writeNewFile(), which fills and syncs a temporary
 * file before linking it to its final name. The private key goes first and is removed again when
 * the public one fails. read() strips the newline that writePair() adds.
 */
#include "KeyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/Error.h"

namespace update_server {
namespace fs = std::filesystem;
using platform::Error;

namespace {

[[noreturn]] void fail(const fs::path& file, const std::string& what, int error) {
    throw Error("cannot write " + file.string() + ": " + what + ": " + std::strerror(error));
}

// A temporary file with the final mode from its first byte, linked to the target only when
// complete: link() refuses an existing target, so nothing is ever overwritten.
void writeNewFile(const fs::path& file, const std::string& text, mode_t mode) {
    fs::path temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid());
    // O_EXCL makes a leftover of the same name an error, so text is never written into a file that
    // someone else created.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) fail(file, "cannot create " + temporary.string(), errno);
    // The umask may have cut the mode given to open(): 0644 under 077 becomes 0600, and fchmod()
    // restores it. The sync comes before the link, so the final name appears only once the content
    // is on disk.
    const bool written = ::fchmod(fd, mode) == 0 &&
                         ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         ::fsync(fd) == 0;
    // Kept now, since close() and unlink() may change errno.
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        fail(file, "write failed", error);
    }
    // Both names now lead to the same file, so removing the temporary one leaves the target
    // intact.
    const int linked = ::link(temporary.c_str(), file.c_str());
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked != 0) fail(file, "cannot put it in place", linkError);
}

}  // namespace

void KeyFile::writePair(const platform::Signature::KeyPair& keys, const fs::path& publicFile,
                        const fs::path& privateFile) {
    // symlink_status() does not follow links, so even a link that points nowhere counts as
    // existing.
    for (const auto& file : {publicFile, privateFile}) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(file, error))) throw Error(file.string() + " exists already; not replaced");
    }
    // Compared as absolute, normalised paths, so "key" and "./key" are the same file.
    if (fs::absolute(publicFile).lexically_normal() == fs::absolute(privateFile).lexically_normal())
        throw Error("the public and the private key need two different files");
    writeNewFile(privateFile, keys.privateKey + "\n", 0600);
    try {
        writeNewFile(publicFile, keys.publicKey + "\n", 0644);
    } catch (const Error&) {
        fs::remove(privateFile);  // half a pair is of no use
        throw;
    }
}

std::string KeyFile::read(const fs::path& file) {
    std::error_code error;
    std::ifstream in(file, std::ios::binary);
    if (!fs::is_regular_file(file, error) || !in) throw Error("cannot read the key file " + file.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto first = text.find_first_not_of(" \t\r\n");
    // A file of white space only gives an empty text, not an error.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool KeyFile::isExposed(const fs::path& file) {
    struct stat info {};
    // 077 covers the group's and the others' bits: 0640 leaves 040 and is exposed, 0600 leaves 0.
    // A file that cannot be examined gives false.
    return ::stat(file.c_str(), &info) == 0 && (info.st_mode & 077) != 0;
}

}  // namespace update_server
