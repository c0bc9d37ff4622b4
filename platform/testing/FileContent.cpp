/*
 * Reads and writes whole files in binary mode, so bytes pass unchanged.
 */
#include "platform/testing/FileContent.h"

#include <fstream>
#include <iterator>

#include "platform/core/Error.h"

namespace platform::testing {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open is at its end at once, which gives the empty result.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
    // A bare file name has no parent, and there is no folder to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Flushing here brings out late write errors, which the stream's destructor would swallow; a
    // failed open ends up here too.
    if (!out.flush()) throw Error("cannot write " + path.string());
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& content) {
    writeFile(path, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

}  // namespace platform::testing
