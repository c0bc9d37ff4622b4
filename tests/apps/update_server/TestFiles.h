#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace update_server::testing {

// Creates the file's folders too.
void writeFile(const std::filesystem::path& path, std::string_view content);
std::string readFile(const std::filesystem::path& path);
// Every entry of a zip archive: name → content.
std::map<std::string, std::string> zipEntries(const std::filesystem::path& archive);

}  // namespace update_server::testing
