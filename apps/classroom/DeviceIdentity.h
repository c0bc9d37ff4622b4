#pragma once

#include <string>
#include <string_view>

namespace platform {
class Directory;
}

namespace classroom {

// The one name of this device in every classroom: its MQTT client id, the last level of its
// sync topic and the teacher id it announces. Made up once and kept in the documents
// folder, so that the broker, the teacher and the ACL see the same device across restarts.
class DeviceIdentity {
public:
    static constexpr const char* fileName = "classroom-device.txt";

    // The kept name, or a new one, stored for next time (logged when it cannot be).
    static std::string load(const platform::Directory& documents);
    // "vemo-" and 16 random hexadecimal digits: within MQTT 3.1.1's 23 characters.
    static std::string made();
    // A plain name (PlainName.h): it becomes a topic level and an ACL pattern's %c.
    static bool isDeviceName(std::string_view name);
};

}  // namespace classroom
