#include "apps/classroom/ClassroomSettings.h"

#include "platform/io/ConfigFile.h"
#include "platform/core/Log.h"

namespace classroom {

namespace {

std::optional<ClassroomSettings> refused(const std::string& why) {
    platform::trace("classroom settings: " + why);
    return std::nullopt;
}

}  // namespace

std::optional<ClassroomSettings> ClassroomSettings::from(const platform::ConfigFile& mainConf) {
    ClassroomSettings settings;
    const auto broker = platform::MqttAddress::parse(mainConf.text("classroomBroker"));
    if (!broker) return refused("no usable classroomBroker");
    settings.broker = *broker;
    settings.classroom = mainConf.text("classroomName");
    // The name becomes one level of every topic, so it may not hold MQTT's separators.
    if (settings.classroom.empty() || settings.classroom.find_first_of("/+#") != std::string::npos) {
        return refused("no usable classroomName");
    }
    const auto role = mainConf.text("classroomRole");
    if (role == "teacher") {
        settings.role = ClassroomRole::Teacher;
    } else if (role == "student") {
        settings.role = ClassroomRole::Student;
    } else {
        return refused("classroomRole is neither teacher nor student");
    }
    settings.user = mainConf.text("classroomUser");
    settings.password = mainConf.text("classroomPassword");
    settings.caFile = mainConf.text("classroomCaFile");
    if (settings.user.empty()) return refused("no classroomUser");
    return settings;
}

platform::MqttClientOptions ClassroomSettings::clientOptions(std::string clientId) const {
    platform::MqttClientOptions options;
    options.address = broker;
    options.clientId = std::move(clientId);
    options.username = user;
    options.password = password;
    options.caFile = caFile;
    return options;
}

}  // namespace classroom
