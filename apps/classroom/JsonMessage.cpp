/*
 * Wraps the JSON library for the message readers, so that wrong input comes back as nothing and
 * not as an exception.
 */
#include "apps/classroom/JsonMessage.h"

namespace classroom {

std::optional<nlohmann::json> parseJsonObject(const platform::Bytes& message, std::size_t maxBytes, int maxDepth) {
    if (message.size() > maxBytes) return std::nullopt;
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t watchDepth = [&](int depth, nlohmann::json::parse_event_t,
                                                             nlohmann::json&) {
        // Once set, tooDeep makes the callback reject everything that follows, so no deeper values
        // are kept; the flag is needed afterwards to tell a pruned object from a complete one.
        if (depth > maxDepth) tooDeep = true;
        return !tooDeep;
    };
    // The false turns parse exceptions off: malformed text gives a discarded value, which is no
    // object.
    auto json = nlohmann::json::parse(message.begin(), message.end(), watchDepth, false);
    if (tooDeep || !json.is_object()) return std::nullopt;
    return json;
}

std::optional<std::string> textMember(const nlohmann::json& object, std::string_view name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::uint64_t> numberMember(const nlohmann::json& object, std::string_view name, std::uint64_t max) {
    const auto found = object.find(name);
    // Negative numbers and fractions are refused here, even 1.0.
    if (found == object.end() || !found->is_number_unsigned()) return std::nullopt;
    const auto value = found->get<std::uint64_t>();
    if (value > max) return std::nullopt;
    return value;
}

// dump() throws when a string is not valid UTF-8.
platform::Bytes bytesOf(const nlohmann::json& object) {
    const auto text = object.dump();
    return {text.begin(), text.end()};
}

}  // namespace classroom
