/*
 * Works out the device's role and classroom by asking the host settings for each key, with the
 * packaged main.conf as fallback.
 */
#include "apps/demo_client/ClientSettings.h"

#include <exception>

#include "platform/host/HostSettings.h"
#include "platform/io/Directory.h"
#include "platform/io/StandardFolders.h"
#include "platform/io/XmlDocument.h"

namespace demo_client {
namespace {

std::string packagedSetting(const std::string& name) {
    const auto text = platform::StandardFolders::applicationDirectory().readText("main.conf");
    if (!text) return {};
    try {
        return platform::XmlDocument::parse(*text).root().child(name).text();
    } catch (const std::exception&) {
        // Malformed XML counts as no value, like a missing file, so read() still returns settings.
        return {};
    }
}

std::string setting(const char* key) {
    // The fallback is an argument, so main.conf is read and parsed for each key even when the host
    // overrides it.
    return platform::HostSettings::get(key, packagedSetting(key));
}

}  // namespace

ClientSettings ClientSettings::read() {
    ClientSettings settings;
    settings.teacher = setting(kRoleKey) == "teacher";
    settings.classroom = setting(kClassroomKey);
    return settings;
}

}  // namespace demo_client
