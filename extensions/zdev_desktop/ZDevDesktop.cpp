/*
 * Turns a function name and its arguments into one handler call, looked up in a fixed table. Each
 * handler first states the argument kinds it takes, then acts. The value handed back to the caller
 * is empty, so outcomes travel separately through the host's reportStatus, while toasts and
 * vibration report none.
 */
#include "extensions/zdev_desktop/ZDevDesktop.h"

#include <map>
#include <string>

#include "extensions/zdev_desktop/CallArguments.h"
#include "extensions/zdev_desktop/PushClientId.h"
#include "extensions/zdev_desktop/StatusCodes.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/host/HostSettings.h"
#include "platform/io/StandardFolders.h"
#include "platform/net/Browser.h"

namespace extensions::zdev {
namespace {

using Kind = CallArguments::Kind;
using Handler = void (ZDevDesktop::*)(const CallArguments&);

}  // namespace

// The host is held by reference and used by later calls, so it must outlive this object.
ZDevDesktop::ZDevDesktop(platform::ExtensionHost& host) : host_(host), screenshots_(host) {}

ZDevDesktop::~ZDevDesktop() = default;

platform::Value ZDevDesktop::call(std::string_view function, const platform::ExtensionArguments& args) {
    // Built once, on the first call; the keys view string literals, which stay valid for the whole
    // run. Several names may share a handler, which can tell them apart by args.function().
    static const std::map<std::string_view, Handler> handlers = {
        {"Star_CheckPermission", &ZDevDesktop::checkPermission},
        {"Star_Request_Permission", &ZDevDesktop::checkPermission},
        {"Star_Show_Toast", &ZDevDesktop::showToast},
        {"Star_Vibrator", &ZDevDesktop::vibrate},
        {"Star_ScreenShotStar", &ZDevDesktop::takeScreenshot},
        {"Star_PushNotification", &ZDevDesktop::reportPushClientId},
        {"Star_Video_Record_HD", &ZDevDesktop::recordVideo},
        {"Star_Video_Record", &ZDevDesktop::recordVideo},
        {"Star_CameraHD", &ZDevDesktop::recordVideo},
        {"Star_Video_Play", &ZDevDesktop::playVideo},
    };
    auto found = handlers.find(function);
    // An unknown name raises an Error instead of sending a status, and no handler runs.
    if (found == handlers.end())
        throw platform::Error("com.yoln.ZDev has no function \"" + std::string(function) + "\"");
    (this->*found->second)(CallArguments(function, args));
    return {};
}

// Both permission functions take one string (a check passes anything, a request "Go").
void ZDevDesktop::checkPermission(const CallArguments& args) {
    args.expect({Kind::String});
    answerPermission();
}

void ZDevDesktop::answerPermission() {
    // Looked up on every check rather than kept in a member; "granted" is the fallback passed
    // along.
    const std::string setting = platform::HostSettings::get(platform::HostSettings::kPermission, "granted");
    if (setting == "none") {
        platform::trace("[ZDev] permission check left unanswered (setting \"none\")");
        return;
    }
    if (setting == "denied") {
        host_.reportStatus(status::kPermission, "denied");
        return;
    }
    // The comparison is exact: "Denied" with a capital matches neither branch above, so it is
    // logged here and then granted.
    if (setting != "granted")
        platform::trace("[ZDev] unknown permission setting \"" + setting + "\"; granting");
    host_.reportStatus(status::kPermission, "granted");
}

void ZDevDesktop::showToast(const CallArguments& args) {
    args.expect({Kind::String, Kind::Integer});
    // Logged before showing, so the message leaves a trace even when there is no stage to show it
    // on. A code of 1 gives 3500 ms; 7, like 0, gives the short time.
    platform::trace("[toast] " + args.text(0));
    toasts_.show(args.text(0), ToastPresenter::durationOf(args.integer(1)));
}

void ZDevDesktop::vibrate(const CallArguments& args) {
    args.expect({Kind::Integer});
    platform::trace("[vibrate] " + std::to_string(args.integer(0)) + " ms");
}

void ZDevDesktop::takeScreenshot(const CallArguments& args) {
    args.expect({});
    screenshots_.capture();
}

void ZDevDesktop::reportPushClientId(const CallArguments& args) {
    args.expect({});
    host_.reportStatus(status::kPushClientId,
                       PushClientId::of(platform::StandardFolders::documentsDirectory()));
}

// Recording and camera capture alike take a save path and a time.
void ZDevDesktop::recordVideo(const CallArguments& args) {
    args.expect({Kind::String, Kind::Integer});
    reportUnavailable(args.function());
}

// The desktop's own player takes the video; only when none can be started is that reported.
void ZDevDesktop::playVideo(const CallArguments& args) {
    args.expect({Kind::String});
    const std::string& url = args.text(0);
    // An empty URL is answered here and returns, so the browser is never asked to open it.
    if (url.empty()) {
        host_.reportStatus(status::kOther, "Star_Video_Play: no video URL given");
        return;
    }
    platform::trace("[video] play " + url);
    if (!platform::Browser::open(url))
        host_.reportStatus(status::kOther, "Star_Video_Play: no video player could be started for " + url);
}

// The function name leads the text, so names sharing a handler stay distinguishable:
// "Star_CameraHD: not available on this device".
void ZDevDesktop::reportUnavailable(std::string_view function) {
    host_.reportStatus(status::kOther, std::string(function) + ": not available on this device");
}

}  // namespace extensions::zdev
