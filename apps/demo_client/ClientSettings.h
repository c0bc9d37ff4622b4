#pragma once

#include <string>

namespace demo_client {

// Who this device is in the classroom: the classroomRole and classroomName of the packaged
// main.conf, each overridden by the host setting of the same name (vemo --role, --classroom).
struct ClientSettings {
    static constexpr const char* kRoleKey = "classroomRole";
    static constexpr const char* kClassroomKey = "classroomName";

    bool teacher = false;  // anything but "teacher" is a student: the role that can do least
    std::string classroom;

    static ClientSettings read();
};

}  // namespace demo_client
