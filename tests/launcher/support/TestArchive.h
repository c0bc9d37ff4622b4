#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace launcher_tests {

// A zip archive built in memory with the entries as given, unsafe names included, so that
// tests can hand the launcher archives a hostile server would send.
class TestArchive {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;  // name, content
    static platform::Bytes make(const Entries& entries);
};

}  // namespace launcher_tests
