#pragma once

#include <algorithm>
#include <string_view>

namespace classroom {

// A name that may become a topic level, an ACL pattern's %c and a file name: letters,
// digits, '-' and '_', 1 to 64 of them; never MQTT's separators nor a path's.
inline bool isPlainName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-';
           });
}

}  // namespace classroom
