#include "apps/classroom/ClassroomSettings.h"

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/io/XmlDocument.h"
#include "platform/io/XmlElement.h"

namespace classroom {

namespace {

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<ClassroomSettings> refused(const std::string& why) {
    platform::trace("classroom settings: " + why);
    return std::nullopt;
}

}  // namespace

std::optional<ClassroomSettings> ClassroomSettings::fromConfigText(std::string_view mainConf) {
    std::optional<platform::XmlDocument> document;
    try {
        document = platform::XmlDocument::parse(mainConf);
    } catch (const platform::Error& error) {
        return refused(std::string("main.conf is not XML: ") + error.what());
    }
    const auto root = document->root();
    const auto setting = [&root](std::string_view name) { return trimmed(root.child(name).text()); };

    ClassroomSettings settings;
    const auto broker = platform::MqttAddress::parse(setting("classroomBroker"));
    if (!broker) return refused("no usable classroomBroker");
    settings.broker = *broker;
    settings.classroom = setting("classroomName");
    // The name becomes one level of every topic, so it may not hold MQTT's separators.
    if (settings.classroom.empty() || settings.classroom.find_first_of("/+#") != std::string::npos) {
        return refused("no usable classroomName");
    }
    const auto role = setting("classroomRole");
    if (role == "teacher") {
        settings.role = ClassroomRole::Teacher;
    } else if (role == "student") {
        settings.role = ClassroomRole::Student;
    } else {
        return refused("classroomRole is neither teacher nor student");
    }
    settings.user = setting("classroomUser");
    settings.password = setting("classroomPassword");
    settings.caFile = setting("classroomCaFile");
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
