/*
 * Writes and reads the teacher's control state as JSON. decode() goes from the general to the
 * particular: size and depth, the action and teacher fields, then what the action requires. A
 * failed check rejects the whole message, so a caller never gets one filled in halfway.
 */
#include "apps/classroom/ControlMessage.h"

#include <limits>

#include "apps/classroom/JsonMessage.h"
#include "apps/classroom/PlainName.h"
#include "apps/classroom/TeacherFields.h"

namespace classroom {

platform::Bytes ControlMessage::encode() const {
    nlohmann::json json{{"action", open ? "open" : "close"}};
    if (open || !plugin.empty()) json["plugin"] = plugin;
    if (open) {
        json["session"] = session;
        json["sequence"] = sequence;
    }
    writeTeacherFields(json, teacher, upMs);
    return bytesOf(json);
}

std::optional<ControlMessage> ControlMessage::decode(const platform::Bytes& message, const StudentLimits& limits) {
    const auto json = parseJsonObject(message, limits.textBytes, limits.jsonDepth);
    if (!json) return std::nullopt;
    const auto action = textMember(*json, "action");
    ControlMessage decoded;
    if (!action || !readTeacherFields(*json, decoded.teacher, decoded.upMs)) return std::nullopt;
    decoded.plugin = textMember(*json, "plugin").value_or("");
    // A close needs no plug-in, but one that is named must still be a plain name. Session and
    // sequence are not read here and stay 0.
    if (*action == "close") {
        if (!decoded.plugin.empty() && !isPluginName(decoded.plugin)) return std::nullopt;
        return decoded;
    }
    if (*action != "open" || !isPluginName(decoded.plugin)) return std::nullopt;
    const auto session = numberMember(*json, "session", std::numeric_limits<std::uint32_t>::max());
    // Session 0 is what a message without an open lesson holds, so an open may not use it.
    if (!session || *session == 0) return std::nullopt;
    decoded.open = true;
    decoded.session = static_cast<std::uint32_t>(*session);
    // A missing sequence counts as 0, while one that is present but not a 32-bit number spoils the
    // message.
    if (json->contains("sequence")) {
        const auto sequence = numberMember(*json, "sequence", std::numeric_limits<std::uint32_t>::max());
        if (!sequence) return std::nullopt;
        decoded.sequence = static_cast<std::uint32_t>(*sequence);
    }
    return decoded;
}

bool ControlMessage::isPluginName(std::string_view name) { return isPlainName(name); }

}  // namespace classroom
