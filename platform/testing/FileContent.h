#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

// Whole files for tests, as bytes in a string. A file that cannot be read reads as "".
std::string readFile(const std::filesystem::path& path);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
// Creates the file's folders first; replaces what the file held. Throws Error when the
// file cannot be written.
void writeFile(const std::filesystem::path& path, std::string_view content);
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& content);

}  // namespace platform::testing
