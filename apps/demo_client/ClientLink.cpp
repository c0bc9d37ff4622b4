#include "apps/demo_client/ClientLink.h"

#include "apps/classroom/ClassroomSettings.h"
#include "apps/classroom/DeviceIdentity.h"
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
                                               const platform::Directory& clientFolder, Screen screen) {
    auto mainConf = platform::ConfigFile::read(platform::StandardFolders::applicationDirectory(), "main.conf");
    if (!mainConf || mainConf->text("classroomBroker").empty()) return nullptr;
    // Only in memory: the command line's role and classroom are not written back.
    mainConf->setText(ClientSettings::kRoleKey, client.teacher ? "teacher" : "student");
    mainConf->setText(ClientSettings::kClassroomKey, client.classroom);
    auto settings = classroom::ClassroomSettings::from(*mainConf);
    if (!settings) return nullptr;
    settings->device = classroom::DeviceIdentity::load(platform::StandardFolders::documentsDirectory());
    return std::make_unique<ClientLink>(*settings, std::move(area), clientFolder, std::move(screen));
}

ClientLink::ClientLink(const classroom::ClassroomSettings& settings, std::shared_ptr<PluginArea> area,
                       const platform::Directory& clientFolder, Screen screen)
    : area_(std::move(area)), clientFolder_(clientFolder.path().string()) {
    if (settings.role == classroom::ClassroomRole::Teacher) {
        teacher_ = std::make_unique<classroom::TeacherLink>(settings);
        teacher_->onLinkState(std::move(screen.onState));
        // However the area closes (tool bar, the plug-in's own close, another open), the
        // students follow before the plug-in goes away.
        area_->onClosed([this] { closeLesson(); });
        teacher_->start();
    } else {
        classroom::StudentHooks hooks;
        hooks.openPlugin = [this](const std::string& name) { return openCopy(name); };
        hooks.closePlugin = [this](const std::string& name) { closeCopy(name); };
        hooks.showNotice = std::move(screen.showNotice);
        student_ = std::make_unique<classroom::StudentLink>(settings, std::move(hooks));
        student_->onLinkState(std::move(screen.onState));
        student_->start();
    }
    std::string brokers;
    for (const auto& broker : settings.brokers) brokers += (brokers.empty() ? "" : ", ") + broker.host;
    platform::trace(std::string("[VEMO.wexa] classroom link to ") + brokers + " as " +
                    (teacher() ? "teacher" : "student") + " of \"" + settings.classroom + "\", device " +
                    settings.device);
}

// The client is going away: the students see the lesson close and the teacher leave.
ClientLink::~ClientLink() {
    if (!teacher_) return;
    area_->onClosed(nullptr);
    closeLesson();
    teacher_->leave();
}

void ClientLink::closeLesson() {
    const auto relayed = teacher_->close();
    if (lessonName_.empty()) return;
    platform::trace("[VEMO.wexa] classroom: " + std::to_string(relayed) + " blobs of " + lessonName_ + " relayed");
    lessonName_.clear();
}

bool ClientLink::sendNotice(const std::string& text) {
    if (!teacher_ || !teacher_->sendNotice(text)) return false;
    platform::trace("[VEMO.wexa] classroom: notice sent to the students");
    return true;
}

classroom::LinkState ClientLink::state() const { return teacher_ ? teacher_->linkState() : student_->linkState(); }

void ClientLink::opened(const std::string& name) {
    if (!teacher_) return;
    if (auto* contract = area_->contract()) {
        teacher_->open(name, *contract);
        lessonName_ = name;
    }
}

plugin_sdk::IPluginSDK* ClientLink::openCopy(const std::string& name) {
    copy_.reset();
    if (!area_->open(platform::Directory::readOnly(clientFolder_), name, false)) return nullptr;
    copy_ = area_->contractShared();
    return copy_.get();
}

void ClientLink::closeCopy(const std::string& name) {
    if (area_->openName() == name) area_->close();
    copy_.reset();
}

}  // namespace demo_client
