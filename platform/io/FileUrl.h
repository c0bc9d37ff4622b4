#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "file:" URLs for local paths, as handed to modules that address files by URL.
class FileUrl {
public:
    // "file:///abs/path" with every byte outside the unreserved set and "/" percent-encoded
    // (UTF-8 names become %E4%B8%AD...). A relative path is made absolute first.
    static std::string fromPath(const std::filesystem::path& path);

    // The local path of "file:///..." or "file://localhost/...", percent-decoded; nothing
    // for other URLs, other hosts or broken escapes.
    static std::optional<std::filesystem::path> toPath(std::string_view url);
};

}  // namespace platform
