#pragma once

#include <string_view>

#include "extensions/zdev_desktop/ScreenshotWriter.h"
#include "extensions/zdev_desktop/ToastPresenter.h"
#include "platform/host/Extension.h"

namespace extensions::zdev {

class CallArguments;

// The device services of a desktop, extension "com.yoln.ZDev". The permission is granted
// (HostSettings "permission" can make it "denied" or unanswered); toasts go to the log and
// the current stage; vibration goes to the log; screenshots of the stage are PNG files in
// the documents directory; the push client id is kept in the documents directory. Video
// recording and camera capture have no desktop counterpart and report so as "Other";
// videos are handed to the desktop's player. Results arrive as status reports on the loop.
class ZDevDesktop : public platform::Extension {
public:
    explicit ZDevDesktop(platform::ExtensionHost& host);
    ~ZDevDesktop() override;

    platform::Value call(std::string_view function, const platform::ExtensionArguments& args) override;

private:
    void checkPermission(const CallArguments& args);
    void showToast(const CallArguments& args);
    void vibrate(const CallArguments& args);
    void takeScreenshot(const CallArguments& args);
    void reportPushClientId(const CallArguments& args);
    void recordVideo(const CallArguments& args);
    void playVideo(const CallArguments& args);

    void answerPermission();
    void reportUnavailable(std::string_view function);

    platform::ExtensionHost& host_;
    ToastPresenter toasts_;
    ScreenshotWriter screenshots_;
};

}  // namespace extensions::zdev
