#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace update_server {

// One published version: its relative version and the update files a client downloads
// for it, in the order it applies them.
struct PublishedVersion {
    int version = 0;
    bool debugOnly = false;
    std::vector<std::string> files;
};

// Where a requested file is, if it may be served at all.
struct FileLookup {
    enum class Outcome { Found, Missing, Refused };
    Outcome outcome = Outcome::Missing;
    std::filesystem::path path;  // set when found
};

// The published versions, read from the folders under the root on every call, so that a
// version published while the server runs is offered at once:
//
//   ROOT/<appid>/<ver>/<file>   the update files of a version, applied in name order
//   ROOT/<appid>/<ver>/.debug   marks a test version, offered only to debug queries
//   ROOT/download/<file>        repair downloads (VEMO.so and VEMO.so.sig)
//   ROOT/demo/down/<file>       installer downloads
//
// <ver> is the relative version in plain decimal. Names beginning with "." are neither
// listed nor served: the publisher stages new versions under such names. Only what is
// served is listed: symbolic links that lead out of the root are neither.
class VersionStore {
public:
    static constexpr std::string_view debugMarker = ".debug";

    explicit VersionStore(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }

    // Letters, digits, "_", "-" and "." (not first), at most 64 characters.
    static bool isAppId(std::string_view text);
    // Plain decimal without sign or leading zeros, up to 2^31 - 1.
    static std::optional<int> parseVersion(std::string_view text);

    // Throw Error for an application id that is not one.
    std::filesystem::path appFolder(std::string_view appId) const;
    std::filesystem::path versionFolder(std::string_view appId, int version) const;

    // Every published version, newest first; none for an unknown or invalid id.
    std::vector<PublishedVersion> versions(std::string_view appId) const;
    // The versions after `version`, newest first; test versions only when asked for.
    std::vector<PublishedVersion> newerThan(std::string_view appId, int version, bool withDebug) const;

    // "<appid>/<ver>/<file>" as it follows "/vidaroda/" in a file URL.
    FileLookup updateFile(std::string_view relative) const;
    // A single file name inside one of the download folders ("download", "demo/down").
    FileLookup downloadFile(std::string_view folder, std::string_view name) const;

private:
    std::optional<PublishedVersion> readVersion(std::string_view appId, int version) const;
    FileLookup lookup(std::string_view relative) const;

    std::filesystem::path root_;
};

}  // namespace update_server
