/*
 * Writes the teacher's open or close as JSON and reads it back strictly: a wrong type, an unknown
 * action or an unusable plug-in name makes the whole message nothing.
 */
#include "apps/classroom/ControlMessage.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace classroom {

platform::Bytes ControlMessage::encode() const {
    nlohmann::json json{{"action", open ? "open" : "close"}, {"plugin", plugin}};
    if (open) json["session"] = session;
    const auto text = json.dump();
    return {text.begin(), text.end()};
}

std::optional<ControlMessage> ControlMessage::decode(const platform::Bytes& message) {
    // With exceptions switched off, text that is not JSON gives a discarded value, which fails the
    // object check below.
    const auto json = nlohmann::json::parse(message.begin(), message.end(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto action = json.find("action");
    const auto plugin = json.find("plugin");
    if (action == json.end() || !action->is_string() || plugin == json.end() || !plugin->is_string()) {
        return std::nullopt;
    }
    ControlMessage decoded;
    decoded.plugin = plugin->get<std::string>();
    if (!isPluginName(decoded.plugin)) return std::nullopt;
    if (*action == "open") {
        const auto session = json.find("session");
        // The range is checked before the narrowing get, which would turn 4294967296 into 0.
        // Negative numbers and fractions are not unsigned, so they fail too.
        if (session == json.end() || !session->is_number_unsigned() || *session == 0 ||
            *session > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
        decoded.open = true;
        decoded.session = session->get<std::uint32_t>();
    } else if (*action != "close") {
        return std::nullopt;
    }
    return decoded;
}

// Leaves no dot, slash, + or # in a name, so it stays a single topic level and cannot lead to
// another folder.
bool ControlMessage::isPluginName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-';
           });
}

}  // namespace classroom
