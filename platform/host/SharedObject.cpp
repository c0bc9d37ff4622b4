#include "platform/host/SharedObject.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/core/Error.h"
#include "platform/host/ElfImage.h"

namespace platform {
namespace {

std::string lastDlError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}

void requireLoadable(const Bytes& image, const std::string& failure) {
    if (auto problem = ElfImage::defect(image)) throw Error(failure + *problem);
}

// Writes all bytes to fd, and seals it so the image cannot change once checked.
void fillSealed(int fd, const Bytes& bytes, const std::string& failure) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Error(failure + std::strerror(errno));
        written += static_cast<std::size_t>(n);
    }
    ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
}

// True when the in-memory file fd holds exactly these bytes.
bool holds(int fd, const Bytes& bytes) {
    void* mapped = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) return false;
    const bool same = std::memcmp(mapped, bytes.data(), bytes.size()) == 0;
    ::munmap(mapped, bytes.size());
    return same;
}

// An image loaded from bytes, with the sealed in-memory file it was loaded from. The
// descriptors stay open for good: the dynamic linker knows each object by the name
// /proc/self/fd/N and would hand back that object for a later file that reused N.
struct LoadedImage {
    int fd;
    std::size_t size;
    void* handle;
};

std::vector<LoadedImage>& loadedImages() {
    static auto* images = new std::vector<LoadedImage>();  // never destroyed, like the images
    return *images;
}

// Modules may be started off the event thread by a program; one load at a time keeps two
// loads of the same bytes from mapping them twice.
std::mutex& loadingBytes() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

}  // namespace

SharedObject SharedObject::open(const std::string& loaderPath, const std::string& failure) {
    dlerror();
    void* handle = dlopen(loaderPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw Error(failure + lastDlError());
    return SharedObject(handle);
}

SharedObject SharedObject::openFile(const std::string& path, const std::string& kind) {
    const std::string failure = kind + " " + path + " cannot be loaded: ";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(failure + std::strerror(errno));
    in.seekg(0, std::ios::end);
    Bytes image(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0, std::ios::beg);
    if (!in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size())))
        throw Error(failure + "read failed");
    requireLoadable(image, failure);
    // Without a slash dlopen would search the library path instead of opening this file.
    return open(path.find('/') == std::string::npos ? "./" + path : path, failure);
}

SharedObject SharedObject::openBytes(const Bytes& bytes, const std::string& nameHint,
                                     const std::string& kind) {
    const std::string failure = kind + " " + nameHint + " cannot be loaded: ";
    requireLoadable(bytes, failure);
    std::lock_guard lock(loadingBytes());
    for (const LoadedImage& loaded : loadedImages())
        if (loaded.size == bytes.size() && holds(loaded.fd, bytes)) return SharedObject(loaded.handle);
    int fd = ::memfd_create(nameHint.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) throw Error(failure + std::strerror(errno));
    try {
        fillSealed(fd, bytes, failure);
        SharedObject image = open("/proc/self/fd/" + std::to_string(fd), failure);
        loadedImages().push_back({fd, bytes.size(), image.handle_});
        return image;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

void* SharedObject::symbol(const char* name) const {
    return dlsym(handle_, name);
}

}  // namespace platform
