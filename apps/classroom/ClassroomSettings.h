#pragma once

#include <optional>
#include <string>

#include "platform/net/MqttClient.h"

namespace platform {
class ConfigFile;
}

namespace classroom {

enum class ClassroomRole { Teacher, Student };

// The classroom settings of the packaged main.conf: classroomBroker, classroomName,
// classroomRole ("teacher" or "student"), classroomUser, classroomPassword and, for TLS
// with a school's own authority, classroomCaFile.
struct ClassroomSettings {
    platform::MqttAddress broker;
    std::string classroom;
    ClassroomRole role = ClassroomRole::Student;
    std::string user;
    std::string password;
    std::string caFile;

    // Nothing (logged, without the password) when the file has no classroom settings or
    // one is not usable.
    static std::optional<ClassroomSettings> from(const platform::ConfigFile& mainConf);
    // How a client of this account reaches the broker.
    platform::MqttClientOptions clientOptions(std::string clientId) const;
};

}  // namespace classroom
