/*
 * Ties the plug-in area to the classroom, as either the teacher's or the student's end. create()
 * builds a link from main.conf with the client's own role and classroom put over it. For a
 * teacher, opened() announces a plug-in and the area's closing hook ends the lesson; for a
 * student, two hooks let the network link open and close plug-ins in the area. lessonName_ marks a
 * lesson that still has to be ended.
 */
#include "apps/demo_client/ClientLink.h"

#include "apps/classroom/ClassroomSettings.h"
#include "apps/classroom/StudentLink.h"
#include "apps/classroom/TeacherLink.h"
#include "apps/demo_client/ClientSettings.h"
#include "apps/demo_client/PluginArea.h"
#include "platform/io/ConfigFile.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/StandardFolders.h"

namespace demo_client {

std::unique_ptr<ClientLink> ClientLink::create(const ClientSettings& client, std::shared_ptr<PluginArea> area,
                                               const platform::Directory& clientFolder, StateListener onState) {
    auto mainConf = platform::ConfigFile::read(platform::StandardFolders::applicationDirectory(), "main.conf");
    // A missing file and an empty broker both give null, so the caller must check the result
    // before using it.
    if (!mainConf || mainConf->text("classroomBroker").empty()) return nullptr;
    // Only in memory: the command line's role and classroom are not written back.
    mainConf->setText(ClientSettings::kRoleKey, client.teacher ? "teacher" : "student");
    mainConf->setText(ClientSettings::kClassroomKey, client.classroom);
    const auto settings = classroom::ClassroomSettings::from(*mainConf);
    if (!settings) return nullptr;
    return std::make_unique<ClientLink>(*settings, std::move(area), clientFolder, std::move(onState));
}

ClientLink::ClientLink(const classroom::ClassroomSettings& settings, std::shared_ptr<PluginArea> area,
                       const platform::Directory& clientFolder, StateListener onState)
    : area_(std::move(area)), clientFolder_(clientFolder.path().string()) {
    if (settings.role == classroom::ClassroomRole::Teacher) {
        teacher_ = std::make_unique<classroom::TeacherLink>(settings);
        // The listener is set before start(), so that no state change can come before it.
        teacher_->onLinkState(std::move(onState));
        // However the area closes (tool bar, the plug-in's own close, another open), the
        // students follow before the plug-in goes away.
        area_->onClosed([this] {
            // PluginArea::close() runs this hook before it drops the plug-in, so collect() still
            // finds it loaded.
            teacher_->collect();
            logRelayed();
            teacher_->close();
        });
        teacher_->start();
    } else {
        classroom::StudentHooks hooks;
        hooks.openPlugin = [this](const std::string& name) { return openCopy(name); };
        hooks.closePlugin = [this](const std::string& name) { closeCopy(name); };
        student_ = std::make_unique<classroom::StudentLink>(settings, std::move(hooks));
        student_->onLinkState(std::move(onState));
        student_->start();
    }
    platform::trace(std::string("[VEMO.wexa] classroom link to ") + settings.broker.host + " as " +
                    (teacher() ? "teacher" : "student") + " of \"" + settings.classroom + "\"");
}

// The client going away with a plug-in open (the exit button, a signal) ends the lesson:
// the students close it too, instead of waiting for a teacher who is gone.
ClientLink::~ClientLink() {
    if (!teacher_) return;
    // The area is shared and may outlive this link; left in place, the hook would call into a
    // destroyed object.
    area_->onClosed(nullptr);
    if (lessonName_.empty()) return;
    teacher_->collect();
    logRelayed();
    teacher_->close();
}

void ClientLink::logRelayed() {
    if (lessonName_.empty()) return;
    platform::trace("[VEMO.wexa] classroom: " + std::to_string(teacher_->blobsSent()) + " blobs of " + lessonName_ +
                    " relayed");
    // Clearing the name makes a second call do nothing and lets the destructor skip a lesson
    // already closed.
    lessonName_.clear();
}

// The constructor makes exactly one of the two links, so without teacher_ there is a student_.
classroom::LinkState ClientLink::state() const { return teacher_ ? teacher_->linkState() : student_->linkState(); }

void ClientLink::opened(const std::string& name) {
    if (!teacher_) return;
    // Null when nothing is open: then no lesson is announced or marked.
    if (auto* contract = area_->contract()) {
        teacher_->open(name, *contract);
        lessonName_ = name;
    }
}

plugin_sdk::IPluginSDK* ClientLink::openCopy(const std::string& name) {
    copy_.reset();
    if (!area_->open(platform::Directory::readOnly(clientFolder_), name, false)) return nullptr;
    copy_ = area_->contractShared();
    // The raw pointer stays valid only while copy_ or the area holds the plug-in.
    return copy_.get();
}

void ClientLink::closeCopy(const std::string& name) {
    // A close for a plug-in that is no longer the open one leaves the area alone.
    if (area_->openName() == name) area_->close();
    copy_.reset();
}

}  // namespace demo_client
