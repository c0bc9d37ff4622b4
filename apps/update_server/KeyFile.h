#pragma once

#include <filesystem>
#include <string>

#include "platform/io/Signature.h"

namespace update_server {

// Key files hold one key text (Signature's format) and a newline. The private key file is
// readable by its owner only (mode 0600).
class KeyFile {
public:
    // Writes both files; never replaces an existing key, since losing a private key
    // orphans every client that trusts it. Throws Error before writing when either exists.
    static void writePair(const platform::Signature::KeyPair& keys, const std::filesystem::path& publicFile,
                          const std::filesystem::path& privateFile);
    // The key text, without surrounding white space; Error when the file cannot be read.
    static std::string read(const std::filesystem::path& file);
    // Whether others than the owner may read or write the file.
    static bool isExposed(const std::filesystem::path& file);
};

}  // namespace update_server
