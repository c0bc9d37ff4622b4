#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "PackedFile.h"

namespace update_server {

class VersionStore;

struct PublishRequest {
    std::string appId;
    int version = 0;  // relative version
    std::vector<PackedFile> files;
    std::string privateKey;   // key text; required when a module is packed
    std::string archiveName;  // empty: "update.zip", or "<mainName>.zip" when it brings the launcher module
    std::string mainName = "Main.so";
    bool debugOnly = false;   // a test version, offered to debug queries only
    bool replace = false;     // may replace an archive of the same name in that version
};

// Makes versions in a VersionStore. Each archive is built in a hidden staging folder and
// moved into place with one rename, so the server never offers half a version.
class Publisher {
public:
    static constexpr std::string_view defaultArchiveName = "update.zip";

    explicit Publisher(const VersionStore& store) : store_(store) {}

    // Packs the files under their names, each module with "<name>.sig" beside it (a module
    // signature naming the module and this version, platform::ModuleSignature), into
    // ROOT/<appid>/<ver>/<archive>, and returns that path. Throws Error before writing
    // anything for a name the client would skip (no "."), a name given twice, an unreadable
    // file, a missing or bad key, an existing archive (unless replace), or a test flag on a
    // released version.
    std::filesystem::path publish(const PublishRequest& request) const;

    // Offers a test version to every client. False when it was released already; Error
    // when there is no such version.
    bool release(const std::string& appId, int version) const;

    // Copies files into a download folder ("download" or "demo/down") under their base
    // names, atomically, each module with its "<name>.sig" (version 0). Returns the paths written.
    std::vector<std::filesystem::path> placeDownloads(const std::string& folder, const std::vector<PackedFile>& files,
                                                      const std::string& privateKey) const;

private:
    std::string archiveNameFor(const PublishRequest& request) const;

    const VersionStore& store_;
};

}  // namespace update_server
