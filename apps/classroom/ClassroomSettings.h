#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/net/MqttClient.h"

namespace platform {
class ConfigFile;
}

namespace classroom {

enum class ClassroomRole { Teacher, Student };

// The classroom settings of the packaged main.conf: classroomBroker (one address or several,
// separated by spaces or commas, tried in turn), classroomName, classroomRole ("teacher" or
// "student"), classroomUser, classroomPassword and, for TLS with a school's own authority,
// classroomCaFile.
struct ClassroomSettings {
    static constexpr std::size_t maxBrokers = 16;

    std::vector<platform::MqttAddress> brokers;
    std::string classroom;
    ClassroomRole role = ClassroomRole::Student;
    std::string user;
    std::string password;
    std::string caFile;
    // The device's name (DeviceIdentity); a made-up one for this run when empty.
    std::string device;

    // Nothing (logged, without the password) when the file has no classroom settings or
    // one is not usable.
    static std::optional<ClassroomSettings> from(const platform::ConfigFile& mainConf);
    // How a client of this account reaches the broker: clean sessions, since a student asks
    // for what it missed and brokers that pin kept sessions to one node refuse them on others.
    platform::MqttClientOptions clientOptions(std::string clientId) const;
};

}  // namespace classroom
