/*
 * Reads a client id from the documents directory, and makes and stores a new one if that fails to
 * give a valid id. Whatever makeNew() produces passes isValid(), so a stored id is accepted on the
 * next read.
 */
#include "extensions/zdev_desktop/PushClientId.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"

namespace extensions::zdev {
namespace {

constexpr std::size_t kRandomBytes = 16;

// Needed because of() stores the id with a line end, which isValid() would reject. Text of blanks
// alone gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Upper-case digits are refused, so a file holding them gets replaced by a new id.
bool PushClientId::isValid(const std::string& id) {
    if (id.size() != 2 * kRandomBytes) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string PushClientId::makeNew() {
    std::array<std::uint8_t, kRandomBytes> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop goes on from what is filled.
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw platform::Error(std::string("no random bytes for a client id: ") + std::strerror(errno));
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (std::uint8_t byte : bytes) {
        // High half first: byte 0xA7 becomes "a7".
        id += kHex[byte >> 4];
        id += kHex[byte & 0xF];
    }
    return id;
}

std::string PushClientId::of(const platform::Directory& documents) {
    if (auto stored = documents.readText(kFile)) {
        std::string id = trimmed(*stored);
        if (isValid(id)) return id;
        platform::trace("[ZDev] " + documents.resolve(kFile).string() + " holds no client id; making a new one");
    }
    std::string id = makeNew();
    try {
        documents.writeText(kFile, id + "\n");
    } catch (const std::exception& e) {
        platform::trace(std::string("[ZDev] the push client id could not be stored: ") + e.what());
    }
    return id;
}

}  // namespace extensions::zdev
