#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace plugin_host {

// Blobs as the host's scripts and output write them: two lower-case hexadecimal digits
// per byte, nothing between.
std::string toHex(const platform::Bytes& bytes);
// Either case is read; nullopt for an odd length or a character that is no digit.
std::optional<platform::Bytes> fromHex(std::string_view text);

}  // namespace plugin_host
