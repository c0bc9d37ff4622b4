#pragma once

#include <filesystem>

#include "platform/io/Directory.h"

namespace platform {

// The two folders of the running program: the application directory (read only: the
// packaged configuration, archives and modules) and the documents directory (read and
// write: everything the program installs or produces). Process-wide, so that modules and
// extensions loaded at run time see the folders the program chose. Until the program sets
// them: the folder of the running executable, and $XDG_DATA_HOME/vemo (or
// ~/.local/share/vemo). Paths given are made absolute at once.
class StandardFolders {
public:
    static Directory applicationDirectory();
    static Directory documentsDirectory();

    static void setApplicationDirectory(const std::filesystem::path& path);
    static void setDocumentsDirectory(const std::filesystem::path& path);
    // Back to the defaults (a test that set a folder puts things back this way).
    static void useDefaults();

    static std::filesystem::path defaultApplicationPath();
    static std::filesystem::path defaultDocumentsPath();
};

}  // namespace platform
