#pragma once

// Only for the message readers' sources (see JsonMessage.h).

#include <cstdint>
#include <optional>
#include <string>

#include "apps/classroom/JsonMessage.h"

namespace classroom {

// The "teacher" (device name) and "up" (milliseconds it has held the classroom) members that
// the teacher's control and presence messages carry.
void writeTeacherFields(nlohmann::json& json, const std::string& teacher, std::optional<std::int64_t> upMs);
// False when either is there but not usable; missing ones read as "" and 0, and so does
// "up" without a "teacher".
bool readTeacherFields(const nlohmann::json& json, std::string& teacher, std::int64_t& upMs);

}  // namespace classroom
