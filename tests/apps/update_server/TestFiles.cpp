#include "TestFiles.h"

#include <fstream>
#include <iterator>

#include "platform/io/ZipReader.h"

namespace update_server::testing {

void writeFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::string> zipEntries(const std::filesystem::path& archive) {
    const auto reader = platform::ZipReader::openFile(archive);
    std::map<std::string, std::string> entries;
    for (std::size_t i = 0; i < reader.entryCount(); ++i) {
        const auto content = reader.content(i);
        entries[reader.name(i)] = std::string(content.begin(), content.end());
    }
    return entries;
}

}  // namespace update_server::testing
