/*
 * Unpacks a whole zip archive into a map, so that tests can compare names and contents directly.
 */
#include "TestFiles.h"


#include "platform/io/ZipReader.h"

namespace update_server::testing {

std::map<std::string, std::string> zipEntries(const std::filesystem::path& archive) {
    const auto reader = platform::ZipReader::openFile(archive);
    std::map<std::string, std::string> entries;
    for (std::size_t i = 0; i < reader.entryCount(); ++i) {
        const auto content = reader.content(i);
        // Content arrives as bytes and is kept as text; a repeated name keeps its last content.
        entries[reader.name(i)] = std::string(content.begin(), content.end());
    }
    return entries;
}

}  // namespace update_server::testing
