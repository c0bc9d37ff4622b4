/*
 * Turns the text settings of main.conf into a checked ClassroomSettings, and that into the options
 * of an MQTT client. from() checks one setting after another and stops at the first it cannot use,
 * so a refusal logs a single reason. clientOptions() checks nothing again and relies on what
 * from() let through.
 */
#include "apps/classroom/ClassroomSettings.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/io/ConfigFile.h"

namespace classroom {

namespace {

// Lets each check in from() log its reason and return nothing in one statement.
std::optional<ClassroomSettings> refused(const std::string& why) {
    platform::trace("classroom settings: " + why);
    return std::nullopt;
}

// The addresses of a classroomBroker text, in order; nothing when one is not an address,
// there are none or too many, or they do not agree on TLS (which the connection sets once).
std::optional<std::vector<platform::MqttAddress>> brokersIn(const std::string& text) {
    std::vector<platform::MqttAddress> brokers;
    std::size_t at = 0;
    while (at < text.size()) {
        // Skips any run of separators, so doubled commas or trailing spaces yield no empty
        // address. For "a, b" the pieces are 0 to 1 and 3 to 4.
        const auto begin = text.find_first_not_of(" \t\r\n,", at);
        if (begin == std::string::npos) break;
        // The last address has no separator after it: find_first_of then gives npos, which min
        // turns into the end of the text.
        const auto end = std::min(text.find_first_of(" \t\r\n,", begin), text.size());
        const auto address = platform::MqttAddress::parse(std::string_view(text).substr(begin, end - begin));
        if (!address) return std::nullopt;
        brokers.push_back(*address);
        at = end;
    }
    if (brokers.empty() || brokers.size() > ClassroomSettings::maxBrokers) return std::nullopt;
    for (const auto& broker : brokers) {
        if (broker.tls != brokers.front().tls) return std::nullopt;
    }
    return brokers;
}

}  // namespace

std::optional<ClassroomSettings> ClassroomSettings::from(const platform::ConfigFile& mainConf) {
    ClassroomSettings settings;
    const auto brokers = brokersIn(mainConf.text("classroomBroker"));
    if (!brokers) return refused("no usable classroomBroker (one or more addresses, all mqtt:// or all mqtts://)");
    settings.brokers = *brokers;
    settings.classroom = mainConf.text("classroomName");
    // The name becomes one level of every topic, so it may not hold MQTT's separators.
    if (settings.classroom.empty() || settings.classroom.find_first_of("/+#") != std::string::npos) {
        return refused("no usable classroomName");
    }
    // The role must be spelled exactly so; an absent or misspelt one is refused instead of falling
    // back to the Student default.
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
    // Only the user must be given; an empty password or CA file is passed on as it is.
    if (settings.user.empty()) return refused("no classroomUser");
    return settings;
}

platform::MqttClientOptions ClassroomSettings::clientOptions(std::string clientId) const {
    platform::MqttClientOptions options;
    options.addresses = brokers;
    options.clientId = std::move(clientId);
    options.cleanSession = true;
    options.username = user;
    options.password = password;
    options.caFile = caFile;
    return options;
}

}  // namespace classroom
