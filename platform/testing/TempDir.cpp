/*
 * Creates a uniquely named folder and deletes its whole tree on destruction.
 */
#include "platform/testing/TempDir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/core/Error.h"

namespace platform::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vemo-test-XXXXXX").string();
    // mkdtemp() replaces the six X in place, so it needs a writable buffer, and pattern holds the
    // real name only afterwards.
    if (!::mkdtemp(pattern.data()))
        throw Error("cannot create a temporary folder: " + std::string(std::strerror(errno)));
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;  // a folder already gone is fine
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace platform::testing
