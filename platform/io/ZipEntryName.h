#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The one check for relative names that come from outside (archive entries, names handed
// to the application and documents directories): a name may only reach inside its folder.
class ZipEntryName {
public:
    // False for an empty name, an absolute name, a drive prefix ("C:"), a backslash, a NUL
    // byte, a ".." part, or a name that leaves nothing once its "." and empty parts are
    // dropped (it would be the folder itself). Purely textual.
    static bool safe(std::string_view name);

    // Archive names that end in "/" are folders.
    static bool isFolder(std::string_view name);

    // The path inside `target` that `name` stands for, or nothing when the name is not
    // safe or, following the symbolic links already on disk, lands outside `target`.
    static std::optional<std::filesystem::path> resolve(const std::filesystem::path& target,
                                                        std::string_view name);
};

}  // namespace platform
