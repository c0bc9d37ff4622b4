#pragma once

#include <functional>
#include <memory>
#include <string>

#include "apps/classroom/LinkState.h"

namespace classroom {
class StudentLink;
class TeacherLink;
struct ClassroomSettings;
}  // namespace classroom

namespace plugin_sdk {
class IPluginSDK;
}

namespace platform {
class Directory;
}

namespace demo_client {

struct ClientSettings;
class PluginArea;

// The client's end of the classroom link. The teacher's device announces what its plug-in
// area opens and closes and sends its notices; the student's device opens and closes its
// plug-in area as the teacher does, passes the teacher's blobs to its copy and shows the
// teacher's notices. The device is known to the classroom by the name kept in its
// documents folder.
class ClientLink {
public:
    // What the screen hears from the link.
    struct Screen {
        std::function<void(classroom::LinkState)> onState;
        std::function<void(const std::string& text)> showNotice;  // a student: the teacher's notice
    };

    // Nothing when main.conf names no classroom broker, or its classroom settings are not
    // usable (logged): the client then works alone. The role and classroom are the client's
    // own, which the command line may have overridden.
    static std::unique_ptr<ClientLink> create(const ClientSettings& client, std::shared_ptr<PluginArea> area,
                                              const platform::Directory& clientFolder, Screen screen);
    ClientLink(const classroom::ClassroomSettings& settings, std::shared_ptr<PluginArea> area,
               const platform::Directory& clientFolder, Screen screen);
    ClientLink(const ClientLink&) = delete;
    ClientLink& operator=(const ClientLink&) = delete;
    ~ClientLink();

    bool teacher() const { return teacher_ != nullptr; }
    classroom::LinkState state() const;
    // Teacher: the plug-in area has just opened this plug-in.
    void opened(const std::string& name);
    // Teacher: a notice for the students' screens; false when it cannot go now.
    bool sendNotice(const std::string& text);

private:
    plugin_sdk::IPluginSDK* openCopy(const std::string& name);
    void closeCopy(const std::string& name);
    // Teacher: closes the lesson for the students, with one log line of how many blobs it
    // sent them.
    void closeLesson();

    std::shared_ptr<PluginArea> area_;
    std::string clientFolder_;
    std::unique_ptr<classroom::TeacherLink> teacher_;
    std::unique_ptr<classroom::StudentLink> student_;
    // The student's copy, kept alive for the student link even if it closes itself.
    std::shared_ptr<plugin_sdk::IPluginSDK> copy_;
    std::string lessonName_;  // teacher: the plug-in whose blobs are being relayed
};

}  // namespace demo_client
