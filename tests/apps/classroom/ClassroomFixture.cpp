#include "ClassroomFixture.h"

namespace classroom::testing {

ClassroomSettings ClassroomFixture::settings(ClassroomRole role) const {
    const bool teacher = role == ClassroomRole::Teacher;
    ClassroomSettings settings;
    settings.brokers = {*platform::MqttAddress::parse(broker_.address())};
    settings.classroom = "demo";
    settings.role = role;
    settings.user = teacher ? "teacher" : "student";
    settings.password = teacher ? teacher_.password : student_.password;
    return settings;
}

bool ClassroomFixture::waitFor(const std::function<bool()>& done, std::int64_t limitMs) const {
    return loop().runUntil(done, limitMs);
}

std::unique_ptr<platform::MqttClient> ClassroomFixture::studentClient(const std::string& clientId) const {
    return std::make_unique<platform::MqttClient>(settings(ClassroomRole::Student).clientOptions(clientId));
}

bool ClassroomFixture::holding(const TeacherLink& teacher) {
    for (int step = 0; step < 300 && !teacher.holdsClassroom(); ++step) {
        advance(100);
        waitFor([&] { return teacher.holdsClassroom(); }, 50);
    }
    return teacher.holdsClassroom();
}

std::unique_ptr<StudentLink> ClassroomFixture::recordingStudent(RecordingPlugin& plugin) const {
    StudentHooks hooks;
    hooks.openPlugin = [&plugin](const std::string&) -> plugin_sdk::IPluginSDK* { return &plugin; };
    auto student = std::make_unique<StudentLink>(settings(ClassroomRole::Student), std::move(hooks));
    student->start();
    return student;
}

}  // namespace classroom::testing

// libmosquitto 2.0 leaks the OpenSSL prompt method it makes for each TLS connection
// attempt (the stack ends in libcrypto, which has no frame pointers); fontconfig keeps its
// caches to the end, as the runtime's own list says.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libcrypto.so\n"; }
