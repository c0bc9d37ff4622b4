/*
 * Turns a teacher's coming or leaving into JSON bytes and back; decode gives a message only when
 * the presence word and the teacher's fields are all usable.
 */
#include "apps/classroom/PresenceMessage.h"

#include "apps/classroom/TeacherFields.h"

namespace classroom {

platform::Bytes PresenceMessage::encode() const {
    nlohmann::json json{{"presence", present ? "present" : "gone"}};
    // A leaving teacher writes no "up", and a missing one reads back as 0.
    writeTeacherFields(json, teacher, present ? std::optional(upMs) : std::nullopt);
    return bytesOf(json);
}

std::optional<PresenceMessage> PresenceMessage::decode(const platform::Bytes& message, const StudentLimits& limits) {
    const auto json = parseJsonObject(message, limits.textBytes, limits.jsonDepth);
    if (!json) return std::nullopt;
    const auto presence = textMember(*json, "presence");
    PresenceMessage decoded;
    if (!presence || (*presence != "present" && *presence != "gone")) return std::nullopt;
    if (!readTeacherFields(*json, decoded.teacher, decoded.upMs)) return std::nullopt;
    decoded.present = *presence == "present";
    return decoded;
}

}  // namespace classroom
