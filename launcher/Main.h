#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/ArchiveUnpacker.h"
#include "launcher/PackagedConfig.h"
#include "platform/core/Subscription.h"
#include "platform/display/DrawingContainer.h"

namespace platform {
class PixelBuffer;
class TextField;
class HttpTransfer;
}  // namespace platform

namespace native_bridge {
class ZInstance;
}

namespace launcher {

class ArchiveUnpackerJob;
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
class Main : public platform::DrawingContainer {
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

    const std::string& documentUrl() const { return documentUrl_; }
    std::int32_t docAppId() const { return docAppId_; }
    std::int32_t appMainVer() const { return appMainVer_; }
    std::int32_t docMainVer() const { return docMainVer_; }
    bool bLocal() const { return bLocal_; }
    std::int32_t errorTimes() const { return errorTimes_; }
    const std::shared_ptr<platform::Object>& loadingScreen() const { return loadingScreen_; }
    const std::shared_ptr<platform::Object>& mainRoot() const { return mainRoot_; }
    const std::shared_ptr<platform::TextField>& statusLabel() const { return statusLabel_; }
    HotUpdate* updateClient() const { return update_.get(); }
    // The last status message shown.
    const std::string& status() const { return lastStatus_; }

    // Listeners registered on the launcher are registered on its stage (the options are
    // dropped), so that a module subscribing on `father` hears what is announced there.
    // The questions about listeners are answered by the stage as well.
    platform::ListenerId addEventListener(std::string type, Listener listener, bool useCapture = false,
                                          int priority = 0) override;
    bool removeEventListener(platform::ListenerId id) override;
    bool hasEventListener(std::string_view type) const override;
    bool willTrigger(std::string_view type) const override;

    // The bridge object handed to MainInfo: a new map on each call.
    platform::Value bridge();

    // --- the operations offered through `father`
    void deviceToast(const std::string& message, std::int32_t duration = 0);
    void deviceVideoPlay(const std::string& url);
    void deviceVideoRecord(const std::string& savePath, std::int32_t time = 60);
    void deviceVideoRecordHD(const std::string& savePath, std::int32_t time = 60);
    void deviceVibrator(std::int32_t time = 1);
    void deviceCameraSys(const std::string& savePath, std::int32_t time = 15);
    void deviceScreenShot();
    void deviceStarGeTuiService();
    // Writes the image as JPEG (quality 80) to <documents>/<name>; returns its path.
    // Throws Error when it cannot be encoded or written.
    std::string createFile(const std::string& name, const platform::PixelBuffer& image);
    void updateLabel(const std::string& text);
    void downloadMain();
    std::optional<platform::Bytes> readByteArray(const std::string& file) const;
    bool saveByteArray(const std::string& file, const platform::Bytes& bytes) const;
    // Calls back once with the text; never on failure.
    void loadFile(const std::string& url, std::function<void(const std::string&)> callback);

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    // start-up
    void applyDisplaySetup();
    void onPermission(const std::string& payload);
    void showLoadingScreen();
    void createStatusLabel();
    void centreStatusLabel();
    void readPackagedConfig();
    // install
    void install();
    void onInstalled(const ArchiveUnpacker::Result& result);
    // update
    void startUpdate(bool backup);
    void onLocalVersion();
    void onProgress(const platform::Value& payload);
    void onUpdateError();
    void onUpdateComplete();
    void dropUpdateSubscriptions();
    void retireClient();
    // hand-off
    void handOff();
    void repair();
    void onRepaired(platform::Bytes module, const std::string& signature);
    void loadMainModule(const platform::Bytes& module);
    // forwarding of native results
    void forward(const std::string& code, const std::string& payload, bool toastOnFailure);

    void showStatus(const std::string& text);
    void toast(const std::string& message, std::int32_t duration);
    std::string mainModulePath() const { return documentUrl_ + "/" + kMainModule; }
    platform::Subscription listenOnStage(const std::string& type, std::function<void(platform::Event&)> listener);
    using BridgeHandler = void (*)(Main&, const std::string&);
    platform::Subscription listenToBridge(const char* type, BridgeHandler handler);

    std::string documentUrl_;
    std::int32_t docAppId_ = 0;
    std::int32_t appMainVer_ = 0;
    std::int32_t docMainVer_ = 0;
    bool bLocal_ = false;
    std::int32_t errorTimes_ = 0;
    std::optional<PackagedConfig> packaged_;

    std::shared_ptr<native_bridge::ZInstance> bridge_;
    std::shared_ptr<HotUpdate> update_;
    std::shared_ptr<platform::Object> loadingScreen_;
    std::shared_ptr<platform::TextField> statusLabel_;
    std::shared_ptr<platform::Object> mainRoot_;
    std::unique_ptr<ArchiveUnpackerJob> unpacking_;  // the install archive, while it is written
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
