#include "apps/classroom/TeacherFields.h"

#include <algorithm>

#include "apps/classroom/DeviceIdentity.h"

namespace classroom {

namespace {

// Whole milliseconds a double keeps exactly: far more than any lesson.
constexpr std::uint64_t longestUpMs = std::uint64_t(1) << 53;

}  // namespace

void writeTeacherFields(nlohmann::json& json, const std::string& teacher, std::optional<std::int64_t> upMs) {
    if (teacher.empty()) return;
    json["teacher"] = teacher;
    if (upMs) json["up"] = std::max<std::int64_t>(0, *upMs);
}

bool readTeacherFields(const nlohmann::json& json, std::string& teacher, std::int64_t& upMs) {
    if (json.contains("teacher")) {
        const auto name = textMember(json, "teacher");
        if (!name || !DeviceIdentity::isDeviceName(*name)) return false;
        teacher = *name;
    }
    // A duration held by no one named means nothing.
    if (json.contains("up") && !teacher.empty()) {
        const auto up = numberMember(json, "up", longestUpMs);
        if (!up) return false;
        upMs = static_cast<std::int64_t>(*up);
    }
    return true;
}

}  // namespace classroom
