#include "VersionStore.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "platform/core/Error.h"
#include "platform/io/ZipEntryName.h"

namespace update_server {
namespace fs = std::filesystem;

namespace {

bool isHidden(std::string_view name) { return name.empty() || name.front() == '.'; }

// A name that may be listed or served: safe, and no part of it hidden.
bool isPublicName(std::string_view relative) {
    if (!platform::ZipEntryName::safe(relative)) return false;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        if (isHidden(relative.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Calls fn for each entry of the folder; false when the folder could not be read to its end.
// A folder renamed or removed while it is read (a publish) must not throw.
template <class Fn>
bool forEachEntry(const fs::path& folder, Fn fn) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) fn(*it);
    return !error;
}

}  // namespace

VersionStore::VersionStore(fs::path root) : root_(fs::absolute(root).lexically_normal()) {}

bool VersionStore::isAppId(std::string_view text) {
    if (text.empty() || text.size() > 64 || text.front() == '.') return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

std::optional<int> VersionStore::parseVersion(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 0 || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

fs::path VersionStore::appFolder(std::string_view appId) const {
    if (!isAppId(appId)) throw platform::Error("\"" + std::string(appId) + "\" is not an application id");
    return root_ / fs::path(appId);
}

fs::path VersionStore::versionFolder(std::string_view appId, int version) const {
    if (version < 0) throw platform::Error("a version is never negative");
    return appFolder(appId) / std::to_string(version);
}

std::vector<PublishedVersion> VersionStore::versions(std::string_view appId) const {
    std::vector<PublishedVersion> found;
    if (!isAppId(appId)) return found;
    forEachEntry(appFolder(appId), [&](const fs::directory_entry& entry) {
        const auto version = parseVersion(entry.path().filename().string());
        if (!version) return;
        if (auto published = readVersion(appId, *version)) found.push_back(std::move(*published));
    });
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.version > b.version; });
    return found;
}

std::vector<PublishedVersion> VersionStore::newerThan(std::string_view appId, int version, bool withDebug) const {
    auto found = versions(appId);
    std::erase_if(found, [&](const PublishedVersion& v) { return v.version <= version || (v.debugOnly && !withDebug); });
    return found;
}

// Lists what the file URLs will serve and nothing else: a version folder or a file that
// leads out of the root (a symbolic link) is left out, as a request for it is refused.
std::optional<PublishedVersion> VersionStore::readVersion(std::string_view appId, int version) const {
    const std::string relative = std::string(appId) + "/" + std::to_string(version);
    const auto folder = platform::ZipEntryName::resolve(root_, relative);
    std::error_code error;
    if (!folder || !fs::is_directory(*folder, error)) return std::nullopt;
    PublishedVersion published;
    published.version = version;
    const bool complete = forEachEntry(*folder, [&](const fs::directory_entry& entry) {
        const std::string name = entry.path().filename().string();
        if (name == debugMarker) published.debugOnly = true;
        else if (lookup(relative + "/" + name).outcome == FileLookup::Outcome::Found) published.files.push_back(name);
    });
    if (!complete) return std::nullopt;  // vanished or unreadable while being listed
    std::sort(published.files.begin(), published.files.end());
    return published;
}

FileLookup VersionStore::updateFile(std::string_view relative) const {
    const auto parts = split(relative, '/');
    if (parts.size() != 3 || !isAppId(parts[0]) || !parseVersion(parts[1])) return {FileLookup::Outcome::Refused, {}};
    return lookup(relative);
}

FileLookup VersionStore::downloadFile(std::string_view folder, std::string_view name) const {
    if (name.empty()) return {FileLookup::Outcome::Missing, {}};  // the folder itself is not listed
    if (name.find('/') != std::string_view::npos) return {FileLookup::Outcome::Refused, {}};
    return lookup(std::string(folder) + "/" + std::string(name));
}

FileLookup VersionStore::lookup(std::string_view relative) const {
    if (!isPublicName(relative)) return {FileLookup::Outcome::Refused, {}};
    // Follows symbolic links already in the tree: none may lead outside the root.
    const auto path = platform::ZipEntryName::resolve(root_, relative);
    if (!path) return {FileLookup::Outcome::Refused, {}};
    std::error_code error;
    if (!fs::is_regular_file(*path, error)) return {FileLookup::Outcome::Missing, {}};
    return {FileLookup::Outcome::Found, *path};
}

}  // namespace update_server
