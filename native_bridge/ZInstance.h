#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/NotificationSource.h"
#include "platform/core/Subscription.h"
#include "platform/host/Extension.h"

namespace platform {
class NativeExtension;
}

namespace native_bridge {

// The one gate to the device's native services: a context of the extension
// "com.yoln.ZDev", whose functions it calls by name and whose status reports it turns into
// ZEvent notifications. A report is delivered only to the listeners of its type present at
// that moment; nothing is queued. Without the extension every operation does nothing.
//
// The operations are also named members ("ShowToast", ...), so that a module can reach
// them through the runtime's Object protocol.
class ZInstance : public platform::NotificationSource {
public:
    static constexpr const char* kExtensionId = "com.yoln.ZDev";

    // The one instance, made on the first call.
    static std::shared_ptr<ZInstance> getInstance();
    // Drops the one instance, closing its context; the next getInstance() makes a new one.
    // For the end of a program and between tests.
    static void releaseInstance();

    // Opens the extension context only when no instance exists yet; an instance made while
    // another one exists has none.
    ZInstance();
    ~ZInstance() override;

    bool hasContext() const { return context_ != nullptr; }

    void startVideoRecordHD(const std::string& savePath, std::int32_t time);
    void startVideoRecord(const std::string& savePath, std::int32_t time);
    void startVideoPlay(const std::string& url);
    void showToast(const std::string& message, std::int32_t duration = 0);
    void requestPermission();
    void vibrate(std::int32_t time);
    void checkPermission(const std::string& text = "");
    void cameraHD(const std::string& savePath, std::int32_t time);
    void screenShot();
    void startGeTuiService();

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    void callNative(const char* function, const platform::ExtensionArguments& args);
    void onStatus(const std::string& code, const std::string& level);

    std::shared_ptr<platform::NativeExtension> context_;
    platform::Subscription statusSubscription_;
};

}  // namespace native_bridge
