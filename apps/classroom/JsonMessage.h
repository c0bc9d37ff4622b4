#pragma once

// Only for the message readers' sources: the JSON library is heavy to include.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace classroom {

// A JSON object of at most maxBytes and maxDepth levels; nothing for anything else.
std::optional<nlohmann::json> parseJsonObject(const platform::Bytes& message, std::size_t maxBytes, int maxDepth);
// The member's text, if it is one.
std::optional<std::string> textMember(const nlohmann::json& object, std::string_view name);
// The member's whole number in [0, max], if it is one.
std::optional<std::uint64_t> numberMember(const nlohmann::json& object, std::string_view name, std::uint64_t max);
platform::Bytes bytesOf(const nlohmann::json& object);

}  // namespace classroom
