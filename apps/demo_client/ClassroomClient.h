#pragma once

#include <memory>
#include <string>

#include "apps/demo_client/ClientSettings.h"
#include "platform/core/Subscription.h"
#include "platform/display/DrawingContainer.h"

namespace halvern::analyzer {
class LanguageAnalyzer;
}

namespace demo_client {

class ClientLink;
class PluginArea;
class ToolTip;

// The main client module: the classroom screen. Everything on it comes from the client's
// own folder in the documents directory, so a hot update can change it: the language table
// lang/zh_CN.txt, the atlas ui/classroom and the layout document layouts/classroom.xml. The
// layout's buttons reach the handlers below by name; the lessons are the files of lessons/;
// the plug-in area hosts the tool bar's plug-ins from plugins/.
class ClassroomClient : public platform::DrawingContainer {
public:
    ClassroomClient();
    ~ClassroomClient() override;

    // Called once by the launcher, before the module is shown: starts building the screen.
    void MainInfo(const platform::Value& bridge);
    // A forwarded native result.
    void receiveResult(const std::string& code, const std::string& payload);

    bool built() const { return built_; }
    const ClientSettings& settings() const { return settings_; }
    bool openPlugin(const std::string& name);
    void closePlugin();
    void showToast();
    void requestScreenShot();
    void announceExit();

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }
    // The layout document's named components become members of the screen.
    bool dynamic() const override { return true; }

private:
    void loadLanguage();
    void loadAtlas();
    void buildLayout();
    void onBuilt();
    void showRole();
    void showLessons();
    void showStatus(const std::string& text);
    void listenToPluginArea();
    std::string readyText() const;
    void startLink();
    void showLinkState();
    void listenForScreenShots();
    std::string clientPath(const std::string& relative) const;

    platform::Value bridge_;
    std::string clientFolder_;  // native path of the client's folder, with a trailing "/"
    ClientSettings settings_;
    std::unique_ptr<halvern::analyzer::LanguageAnalyzer> language_;
    std::shared_ptr<PluginArea> pluginArea_;
    std::shared_ptr<ToolTip> toolTip_;
    std::unique_ptr<ClientLink> link_;  // none when no classroom broker is configured
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // loader callbacks check it
    platform::Subscription screenShotListener_;
    platform::Subscription openedListener_;
    platform::Subscription closedListener_;
    bool built_ = false;
};

}  // namespace demo_client
