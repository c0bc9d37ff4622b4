#include "native_bridge/ZInstance.h"

#include "native_bridge/ZEvent.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/MemberTable.h"
#include "platform/host/NativeExtension.h"
#include "platform/host/StatusReport.h"

namespace native_bridge {
namespace {

// Returns a reference to the holder itself, so that getInstance() can fill it and
// releaseInstance() can empty it.
std::shared_ptr<ZInstance>& theInstance() {
    static std::shared_ptr<ZInstance> instance;
    return instance;
}

// The argument at index as a string or an integer, with the operation's default when absent.
std::string textArg(const platform::ValueList& args, std::size_t index, const std::string& fallback = {}) {
    return index < args.size() && !args[index].isNull() ? args[index].toString() : fallback;
}

// An argument that is null counts as absent, as it does for texts.
std::int32_t intArg(const platform::ValueList& args, std::size_t index, std::int32_t fallback) {
    return index < args.size() && !args[index].isNull() ? args[index].toInt() : fallback;
}

}  // namespace

std::shared_ptr<ZInstance> ZInstance::getInstance() {
    auto& instance = theInstance();
    // The holder is still empty while the constructor runs and is filled only after it returns.
    // That is why this instance passes the constructor's test and opens the context.
    if (!instance) instance = std::make_shared<ZInstance>();
    return instance;
}

// This gives up only the holder's own share. A caller that kept a pointer keeps the old instance
// and its context alive until it lets go.
void ZInstance::releaseInstance() { theInstance().reset(); }

ZInstance::ZInstance() {
    if (theInstance()) return;
    context_ = platform::NativeExtension::create(kExtensionId);
    if (!context_) {
        platform::trace("[ZInstance] no native services: extension " + std::string(kExtensionId) +
                        " is not available");
        return;
    }
    // The context belongs to this instance, so the listener cannot outlive it.
    const auto id = context_->addEventListener(platform::StatusReport::STATUS, [this](platform::Event& event) {
        const auto& status = static_cast<platform::StatusReport&>(event);
        onStatus(status.code(), status.level());
    });
    statusSubscription_ = platform::Subscription(context_, id);
}

ZInstance::~ZInstance() {
    // The listener holds a bare pointer to this object, so it is removed before the context is
    // closed. A report raised during the closing then cannot reach an object that is being
    // destroyed.
    statusSubscription_.reset();
    if (context_) context_->dispose();
}

void ZInstance::onStatus(const std::string& code, const std::string& level) {
    // The listener check below uses the mapped type, not the raw code. A report with the unknown
    // code "Battery" and level "20" goes to listeners of "Other" with "20" as its data, and the
    // code itself is not passed on.
    const std::string type = ZEvent::typeForCode(code);
    if (!hasEventListener(type)) return;
    // The event lives on the stack for this one dispatch, so a listener must copy what it wants to
    // keep.
    ZEvent event(type, level);
    dispatchEvent(event);
}

void ZInstance::callNative(const char* function, const platform::ExtensionArguments& args) {
    if (!context_) return;
    try {
        // Whatever the function returns is dropped, and a standard exception ends as a trace line,
        // so callers get no sign of success or failure.
        context_->callFunction(function, args);
    } catch (const std::exception& e) {
        platform::trace("[ZInstance] " + std::string(function) + " failed: " + e.what());
    }
}

// The function is looked up by this text, so its spelling is part of the contract with the
// extension and must not be tidied.
void ZInstance::startVideoRecordHD(const std::string& savePath, std::int32_t time) {
    callNative("Star_Video_Record_HD", {savePath, time});
}
void ZInstance::startVideoRecord(const std::string& savePath, std::int32_t time) {
    callNative("Star_Video_Record", {savePath, time});
}
void ZInstance::startVideoPlay(const std::string& url) { callNative("Star_Video_Play", {url}); }
void ZInstance::showToast(const std::string& message, std::int32_t duration) {
    callNative("Star_Show_Toast", {message, duration});
}
// The native function gets a fixed text here, because the operation takes no argument of its own.
void ZInstance::requestPermission() { callNative("Star_Request_Permission", {std::string("Go")}); }
void ZInstance::vibrate(std::int32_t time) { callNative("Star_Vibrator", {time}); }
void ZInstance::checkPermission(const std::string& text) { callNative("Star_CheckPermission", {text}); }
void ZInstance::cameraHD(const std::string& savePath, std::int32_t time) {
    callNative("Star_CameraHD", {savePath, time});
}
void ZInstance::screenShot() { callNative("Star_ScreenShotStar", {}); }
void ZInstance::startGeTuiService() { callNative("Star_PushNotification", {}); }

const platform::MemberTable& ZInstance::classMembers() {
    using Args = platform::ValueList;
    static const auto table =
        platform::MemberTableOf<ZInstance>("ZInstance", &NotificationSource::classMembers())
            .method("StarVideoRecordHD", [](ZInstance& z, const Args& a) { z.startVideoRecordHD(textArg(a, 0), intArg(a, 1, 0)); })
            .method("StarVideoRecord", [](ZInstance& z, const Args& a) { z.startVideoRecord(textArg(a, 0), intArg(a, 1, 0)); })
            .method("StarVideoPlay", [](ZInstance& z, const Args& a) { z.startVideoPlay(textArg(a, 0)); })
            .method("ShowToast", [](ZInstance& z, const Args& a) { z.showToast(textArg(a, 0), intArg(a, 1, 0)); })
            .method("RequestPermission", [](ZInstance& z, const Args&) { z.requestPermission(); })
            .method("Vibrator", [](ZInstance& z, const Args& a) { z.vibrate(intArg(a, 0, 0)); })
            .method("CheckPermission", [](ZInstance& z, const Args& a) { z.checkPermission(textArg(a, 0)); })
            .method("CameraHD", [](ZInstance& z, const Args& a) { z.cameraHD(textArg(a, 0), intArg(a, 1, 0)); })
            .method("ScreenShot", [](ZInstance& z, const Args&) { z.screenShot(); })
            .method("StarGeTuiService", [](ZInstance& z, const Args&) { z.startGeTuiService(); });
    return table;
}

}  // namespace native_bridge
