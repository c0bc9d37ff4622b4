/*
 * Converts between local paths and file URLs one byte at a time, so a multi-byte character is
 * simply several escapes. Both directions build a fresh string, and decoding signals a refusal
 * with an empty result instead of an exception.
 */
#include "platform/io/FileUrl.h"

namespace platform {
namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string FileUrl::fromPath(const std::filesystem::path& path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::string native = std::filesystem::absolute(path).lexically_normal().string();
    std::string url = "file://";
    url.reserve(url.size() + native.size());
    for (const char ch : native) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            url += ch;
        } else {
            // The high half of the byte comes first: a space, 32, has halves 2 and 0 and becomes
            // %20.
            url += '%';
            url += digits[c >> 4];
            url += digits[c & 15];
        }
    }
    return url;
}

std::optional<std::filesystem::path> FileUrl::toPath(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (!url.starts_with(scheme)) return std::nullopt;
    url.remove_prefix(scheme.size());
    // Nine characters go, not ten: the slash after the host begins the path.
    if (url.starts_with("localhost/")) url.remove_prefix(9);
    if (!url.starts_with('/')) return std::nullopt;
    std::string decoded;
    decoded.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') {
            decoded += url[i];
            continue;
        }
        const int high = i + 2 < url.size() ? hexValue(url[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(url[i + 2]) : -1;
        // Two digits must follow the percent sign, so "%4" at the end is refused, and so is %00,
        // because a NUL would end the path early in system calls.
        if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return std::filesystem::path(decoded);
}

}  // namespace platform
