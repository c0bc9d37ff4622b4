#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/PackagedConfig.h"
#include "platform/core/Subscription.h"
#include "platform/display/Sprite.h"

namespace platform {
class PixelBuffer;
class TextField;
class HttpTransfer;
}  // namespace platform

namespace native_bridge {
class ZInstance;
}

namespace launcher {

class HotUpdate;
class InstallerCountdown;
class MainModuleDownload;

// The launcher, the application's entry object. Added to the stage and started, it waits
// for the device permission, shows the loading screen (module "Upgrade"), installs the
// client archive into the documents directory when needed, runs the hot update (with up to
// two retries on the backup configuration) and hands off to the signed main client module
// "<DocumentUrl>/VEMO.wexa", repairing it by download when it is missing or not trusted.
// Afterwards it stays beneath the module: it forwards native results to the module's
// `call`, offers it device and file operations (named members, reached through `father`)
// and quits the application when "exit" is announced on the stage.
class Main : public platform::Sprite {
public:
    static constexpr const char* kMainModule = "VEMO.wexa";
    static constexpr const char* kLoadingScreen = "Upgrade";

    Main();
    ~Main() override;

    // Applies the display set-up to the stage this launcher is on and begins.
    void start();
    // Drops the module root, the update client and every subscription; the module holds the
    // launcher through its bridge, so a program ending (or a test) breaks that cycle here.
    void release();

    const std::string& documentUrl() const { return DocumentUrl_; }
    std::int32_t docAppId() const { return DocAppId_; }
    std::int32_t appMainVer() const { return appMainVer_; }
    std::int32_t docMainVer() const { return docMainVer_; }
    bool bLocal() const { return bLocal_; }
    std::int32_t errorTimes() const { return ErrorTimes_; }
    const std::shared_ptr<platform::Object>& loadingScreen() const { return loadingScreen_; }
    const std::shared_ptr<platform::Object>& mainRoot() const { return mainRoot_; }
    const std::shared_ptr<platform::TextField>& statusLabel() const { return statusLabel_; }
    HotUpdate* updateClient() const { return update_.get(); }
    // The last status message shown.
    const std::string& status() const { return lastStatus_; }

    // Listeners registered on the launcher are registered on its stage (the options are
    // dropped), so that a module subscribing on `father` hears what is announced there.
    platform::ListenerId addEventListener(std::string type, Listener listener, bool useCapture = false,
                                          int priority = 0) override;
    bool removeEventListener(platform::ListenerId id) override;

    // The bridge object handed to MainInfo: a new map on each call.
    platform::Value bridge();

    // --- the operations offered through `father`
    void DeviceToast(const std::string& message, std::int32_t duration = 0);
    void DeviceVideoPlay(const std::string& url);
    void DeviceVideoRecord(const std::string& savePath, std::int32_t time = 60);
    void DeviceVideoRecordHD(const std::string& savePath, std::int32_t time = 60);
    void DeviceVibrator(std::int32_t time = 1);
    void DeviceCameraSys(const std::string& savePath, std::int32_t time = 15);
    void DeviceScreenShot();
    void DeviceStarGeTuiService();
    // Writes the image as JPEG (quality 80) to <documents>/<name>; returns its path.
    // Throws Error when it cannot be encoded or written.
    std::string CreateFile(const std::string& name, const platform::PixelBuffer& image);
    void UpdateLbl(const std::string& text);
    void DownLoadMain();
    std::optional<platform::Bytes> readByteArray(const std::string& file) const;
    bool saveByteArray(const std::string& file, const platform::Bytes& bytes) const;
    // Calls back once with the text; never on failure.
    void loadFile(const std::string& url, std::function<void(const std::string&)> callback);

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    // start-up (A)
    void applyDisplaySetup();
    void onPermission(const std::string& payload);
    void showLoadingScreen();
    void createStatusLabel();
    void readPackagedConfig();
    // install (B)
    void install();
    // update (C)
    void startUpdate(bool backup);
    void onLocalVersion();
    void onProgress(const platform::Value& payload);
    void onUpdateError();
    void onUpdateComplete();
    void dropUpdateSubscriptions();
    void retireClient();
    // hand-off (H)
    void handOff();
    void repair();
    void onRepaired(platform::Bytes module, const std::string& signature);
    void loadMainModule(const platform::Bytes& module);
    // forwarding (F)
    void forward(const std::string& code, const std::string& payload, bool toastOnFailure);

    void showStatus(const std::string& text);
    void toast(const std::string& message, std::int32_t duration);
    std::string mainModulePath() const { return DocumentUrl_ + "/" + kMainModule; }
    platform::Subscription listenOnStage(const std::string& type, std::function<void(platform::Event&)> listener);
    using BridgeHandler = void (*)(Main&, const std::string&);
    platform::Subscription listenToBridge(const char* type, BridgeHandler handler);

    std::string DocumentUrl_;
    std::int32_t DocAppId_ = 0;
    std::int32_t appMainVer_ = 0;
    std::int32_t docMainVer_ = 0;
    bool bLocal_ = false;
    std::int32_t ErrorTimes_ = 0;
    std::optional<PackagedConfig> packaged_;

    std::shared_ptr<native_bridge::ZInstance> bridge_;
    std::shared_ptr<HotUpdate> update_;
    std::shared_ptr<platform::Object> loadingScreen_;
    std::shared_ptr<platform::TextField> statusLabel_;
    std::shared_ptr<platform::Object> mainRoot_;
    std::unique_ptr<InstallerCountdown> countdown_;
    std::unique_ptr<MainModuleDownload> repair_;
    std::vector<std::shared_ptr<platform::HttpTransfer>> fileLoads_;
    bool loadingScreenRequested_ = false;
    std::string lastStatus_;

    std::vector<platform::Subscription> bridgeSubscriptions_;
    std::vector<platform::Subscription> updateSubscriptions_;
    platform::Subscription exitSubscription_;
    std::vector<platform::Subscription> moduleListeners_;  // registered on the stage through `father`
};

}  // namespace launcher
