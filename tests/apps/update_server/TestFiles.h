#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/testing/FileContent.h"

namespace update_server::testing {

using platform::testing::readFile;
using platform::testing::writeFile;
// Every entry of a zip archive: name → content.
std::map<std::string, std::string> zipEntries(const std::filesystem::path& archive);

}  // namespace update_server::testing
