/*
 * Decides whether an archive entry's name may be unpacked into a folder, and where it goes. safe
 * judges the name as text; resolve calls it first, then compares real paths on the disk, since
 * links there cannot be seen from the name.
 */
#include "platform/io/ZipEntryName.h"

#include <algorithm>
#include <system_error>

namespace platform {
namespace {

bool hasDrivePrefix(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// True when `inner` is `outer` itself or lies below it (both absolute and normalised).
bool within(const std::filesystem::path& outer, const std::filesystem::path& inner) {
    // Compares whole path parts, so "/a/bc" is not taken to lie below "/a/b" as it would be by
    // comparing text.
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // the empty last part of "a/b/"
        if (i == inner.end() || *o != *i) return false;
    }
    return true;
}

}  // namespace

bool ZipEntryName::safe(std::string_view name) {
    // Absolute names are refused because joining one to the target would replace the target.
    if (name.empty() || name.front() == '/' || hasDrivePrefix(name)) return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    bool namesSomething = false;
    std::size_t start = 0;
    // "<=" lets the empty part after a final "/" be looked at; it is harmless, and the next start
    // lies past the end.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return false;
        // Names such as "." or "./" mean the target folder itself and are refused.
        if (!part.empty() && part != ".") namesSomething = true;
        start = end + 1;
    }
    return namesSomething;
}

bool ZipEntryName::isFolder(std::string_view name) {
    return !name.empty() && name.back() == '/';
}

std::optional<std::filesystem::path> ZipEntryName::resolve(const std::filesystem::path& target,
                                                           std::string_view name) {
    if (!safe(name)) return std::nullopt;
    const std::filesystem::path root = std::filesystem::absolute(target).lexically_normal();
    std::filesystem::path inside = (root / std::filesystem::path(name)).lexically_normal();
    if (!inside.has_filename()) inside = inside.parent_path();  // "dir/" names the folder

    // A symbolic link already in the folder could still lead elsewhere.
    std::error_code error;
    // weakly_canonical resolves links in the part that exists and accepts a missing rest, as the
    // entry is usually not there yet.
    const auto realRoot = std::filesystem::weakly_canonical(root, error);
    if (error) return std::nullopt;
    const auto realInside = std::filesystem::weakly_canonical(inside, error);
    if (error || realInside == realRoot || !within(realRoot, realInside)) return std::nullopt;
    // The path returned is the one below the target as given, with links unresolved.
    return inside;
}

}  // namespace platform
