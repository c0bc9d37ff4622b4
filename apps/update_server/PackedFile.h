#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace update_server {

// A file to publish: the name it gets (inside an update archive: relative to the client's
// documents directory) and where its bytes come from.
struct PackedFile {
    std::string name;
    std::filesystem::path source;

    // "NAME=PATH", or a plain NAME that is also its path from the current folder. The name
    // is normalised ("./a//b" is "a/b"); Error for an empty, absolute or ".." name.
    static PackedFile parse(std::string_view argument);
    // Modules are signed: ".so" files and the client module ".wexa".
    bool isModule() const;
    // The last part of the name ("vemo/VEMO.wexa" gives "VEMO.wexa").
    std::string baseName() const;
    // The whole source file; Error when it cannot be read.
    platform::Bytes read() const;
};

}  // namespace update_server
