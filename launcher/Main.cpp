#include "launcher/Main.h"

#include "launcher/ArchiveUnpacker.h"
#include "launcher/ArchiveUnpackerJob.h"
#include "platform/io/ConfigFile.h"
#include "launcher/HotUpdate.h"
#include "launcher/InstallerCountdown.h"
#include "launcher/MainModuleDownload.h"
#include "launcher/ModuleTrust.h"
#include "native_bridge/ZEvent.h"
#include "native_bridge/ZInstance.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/host/Application.h"
#include "platform/host/ModuleLoader.h"
#include "platform/io/StandardFolders.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/TemporaryFile.h"
#include "platform/net/HttpTransfer.h"

namespace launcher {
namespace {

using native_bridge::ZEvent;

constexpr int kStageWidth = 1280;
constexpr int kStageHeight = 800;
constexpr int kLabelY = 750;

platform::Directory documents() { return platform::StandardFolders::documentsDirectory(); }
platform::Directory application() { return platform::StandardFolders::applicationDirectory(); }

// Something that is inside its own callback goes away on the next turn of the loop.
template <class T>
void dropLater(std::unique_ptr<T>& owned) {
    // The shared pointer makes the closure copyable, which a unique pointer would prevent. The
    // member is empty as soon as this line has run, so a new job can be stored in it during the
    // same callback.
    std::shared_ptr<T> held = std::move(owned);
    platform::EventLoop::get().setTimeout(0, [held] {});
}

}  // namespace

Main::Main() = default;

Main::~Main() { release(); }

void Main::release() {
    // Subscriptions go before the jobs and objects, so that no listener is called into a launcher
    // that is already partly taken down.
    dropUpdateSubscriptions();
    bridgeSubscriptions_.clear();
    moduleListeners_.clear();
    exitSubscription_.reset();
    unpacking_.reset();
    countdown_.reset();
    repair_.reset();
    fileLoads_.clear();
    update_.reset();
    mainRoot_.reset();
}

// --- start-up

void Main::start() {
    applyDisplaySetup();
    // A write cut short by a kill leaves its temporary file; nothing else would remove it.
    if (const auto stale = platform::TemporaryFile::removeStale(documents().path()))
        platform::trace("[Main] removed " + std::to_string(stale) + " stale temporary files");
    // The bridge must be set before the listenToBridge() calls below, which register on it.
    bridge_ = native_bridge::ZInstance::getInstance();
    bridgeSubscriptions_.push_back(listenToBridge(ZEvent::RECEIVED_PERMISSION, [](Main& m, const std::string& p) {
        m.onPermission(p);
    }));
    bridgeSubscriptions_.push_back(listenToBridge(ZEvent::RECEIVED_VIDEO_RUL, [](Main& m, const std::string& p) {
        m.forward(ZEvent::RECEIVED_VIDEO_RUL, p, false);
    }));
    // Of the forwarded results, this one asks for a toast with an error number when the main
    // module cannot take it.
    bridgeSubscriptions_.push_back(listenToBridge(ZEvent::RECEIVED_GETUI_CLIENTID, [](Main& m, const std::string& p) {
        m.forward(ZEvent::RECEIVED_GETUI_CLIENTID, p, true);
    }));
    // Screenshots are forwarded like videos, with a toast naming the file.
    bridgeSubscriptions_.push_back(listenToBridge(ZEvent::RECEIVED_SCREENSHOT_URL, [](Main& m, const std::string& p) {
        m.toast("截图地址：" + p, 1);
        m.forward(ZEvent::RECEIVED_SCREENSHOT_URL, p, false);
    }));
    platform::trace("[Main] waiting for the device permission");
    // Asked last, when the listener for the answer is in place, so that even an answer given
    // during the call is heard.
    bridge_->checkPermission("");
}

void Main::applyDisplaySetup() {
    platform::Stage* s = stage();
    if (!s) throw platform::Error("Main must be on the stage before start()");
    s->setStageSize(kStageWidth, kStageHeight);
    s->setFrameRate(30);
    s->setQuality(platform::RenderQuality::Best);
    platform::Application::keepAwake(true);
}

platform::Subscription Main::listenToBridge(const char* type, BridgeHandler handler) {
    // The bridge's listener holds a weak pointer, so it does not keep the launcher alive and does
    // nothing once it is gone. shared_from_this() needs an object already owned by a shared
    // pointer, so this cannot be called from the constructor.
    std::weak_ptr<Main> self = std::static_pointer_cast<Main>(shared_from_this());
    const auto id = bridge_->addEventListener(type, [self, handler](platform::Event& e) {
        if (auto main = self.lock()) handler(*main, static_cast<ZEvent&>(e).data());
    });
    return platform::Subscription(bridge_, id);
}

void Main::onPermission(const std::string& payload) {
    // Any other answer leaves the launcher waiting with its listener in place, so a later
    // "granted" still continues the start-up.
    if (payload != "granted") {
        platform::trace("[Main] permission answer \"" + payload + "\"; still waiting");
        return;
    }
    // A second "granted" stops here; otherwise the loading screen and the installation would be
    // started twice.
    if (loadingScreenRequested_) return;
    loadingScreenRequested_ = true;
    platform::trace("[Main] permission granted");
    showLoadingScreen();
}

void Main::showLoadingScreen() {
    try {
        const auto file = platform::ModuleLoader::fileFor((application().path() / kLoadingScreen).string());
        auto root = platform::ModuleLoader::loadFile(file);
        auto display = std::dynamic_pointer_cast<platform::DisplayObject>(root);
        if (!display) throw platform::Error("its root is not a display object");
        addChild(display);
        // Assigned after the root has been accepted and added, so any failure before this leaves
        // it empty and showStatus() falls back to the label.
        loadingScreen_ = root;
    } catch (const std::exception& e) {
        // The launcher carries on with its own status line.
        platform::trace(std::string("[Main] loading screen unavailable: ") + e.what());
    }
    // Created even when the loading screen was loaded, because the status goes to this label once
    // that screen has been removed.
    createStatusLabel();
    if (!loadingScreen_) showStatus("无法加载界面模块 Upgrade，继续启动……");
    exitSubscription_ = listenOnStage("exit", [this](platform::Event&) {
        // The subscription is dropped on the first "exit", so a repeated one does not ask to quit
        // again.
        exitSubscription_.reset();
        platform::trace("[Main] exit announced; quitting");
        platform::Application::quit(0);
    });
    readPackagedConfig();
}

void Main::createStatusLabel() {
    statusLabel_ = std::make_shared<platform::TextField>();
    platform::TextFormat format;
    format.font = "微软雅黑";
    format.size = 30;
    statusLabel_->setDefaultTextFormat(format);
    statusLabel_->setWidth(800);
    statusLabel_->setY(kLabelY);
    statusLabel_->setName("statusLabel");
    centreStatusLabel();
    addChild(statusLabel_);
}

void Main::centreStatusLabel() {
    // Half of the free width: a stage of 1280 and a text of 300 give (1280 - 300) >> 1 = 490. It
    // depends on the text, so showStatus() repeats it after each change.
    if (const platform::Stage* s = stage())
        statusLabel_->setX(static_cast<int>(s->stageWidth() - statusLabel_->textWidth()) >> 1);
}

void Main::readPackagedConfig() {
    packaged_ = PackagedConfig::read(application());
    if (!packaged_) {
        showStatus("配置文件 main.conf 无法读取，请重新安装客户端!");
        return;
    }
    documentUrl_ = packaged_->documentsUrl;
    docAppId_ = packaged_->appId;
    appMainVer_ = packaged_->ver;
    const auto installed = platform::ConfigFile::read(documents(), documentUrl_ + "/main.conf");
    if (!installed) {
        platform::trace("[Main] no installed main.conf: first installation");
        install();
        return;
    }
    docMainVer_ = installed->number("ver");
    platform::trace("[Main] packaged ver " + std::to_string(appMainVer_) + ", installed ver " +
                    std::to_string(docMainVer_));
    if (appMainVer_ >= docMainVer_) install();
    else startUpdate(false);
}

// --- install

void Main::install() {
    const std::string archive = documentUrl_ + ".zip";
    std::filesystem::path source, copy;
    try {
        source = application().resolve(archive);
        // The copy's path is assigned last, so if either name cannot be resolved it stays empty,
        // and the test below covers both cases.
        copy = documents().resolve(archive);
    } catch (const platform::Error&) {
    }
    std::error_code error;
    // The overload with an error code reports a missing or unreachable file as false instead of
    // throwing.
    if (copy.empty() || !std::filesystem::is_regular_file(source, error)) {
        platform::trace("[Main] install archive " + archive + " is missing or unreadable");
        showStatus("安装包 " + archive + " 无法读取，请重新安装客户端!");
        return;
    }
    // Copying and unpacking run on a worker, so the loading screen keeps moving.
    ArchiveUnpackerJob::Callbacks callbacks;
    // Runs on the worker, so it captures the two paths by value and touches nothing of the
    // launcher. The archive is unpacked from the copy in the documents directory.
    callbacks.prepare = [source, copy] { platform::AtomicFile::copy(source, copy); };
    callbacks.onOpened = [this] { showStatus("开始解压"); };
    callbacks.onDone = [this](const ArchiveUnpacker::Result& result) {
        // Released first, because onInstalled() runs inside the job's own callback; the result
        // stays valid until the next turn.
        dropLater(unpacking_);
        onInstalled(result);
    };
    unpacking_ = std::make_unique<ArchiveUnpackerJob>(copy, documents().path(), packaged_->unpackLimits,
                                                      std::move(callbacks));
}

void Main::onInstalled(const ArchiveUnpacker::Result& result) {
    using Outcome = ArchiveUnpacker::Result::Outcome;
    if (!result.ok()) platform::trace("[Main] install archive not unpacked: " + result.reason);
    switch (result.outcome) {
        case Outcome::Written:
            platform::trace("[Main] installed " + std::to_string(result.written) + " files");
            showStatus("解压完毕,正在检查更新...");
            startUpdate(false);
            return;
        case Outcome::NotSaved: showStatus("安装包无法复制到文档目录，请检查存储空间!"); return;
        case Outcome::NotAnArchive: showStatus("安装包已损坏，请重新安装客户端!"); return;
        case Outcome::UnsafeName: showStatus("安装包含有不安全的文件路径，已拒绝安装!"); return;
        case Outcome::TooLarge:
        case Outcome::WrongVersion:  // only update archives are held to a version
        case Outcome::Damaged:
        case Outcome::Failed: showStatus("解压失败，请检查存储空间!"); return;
    }
}

// --- update

void Main::startUpdate(bool backup) {
    if (!backup) showStatus("正在检查更新……");
    // The first argument selects the documents directory, where install() unpacks the files. The
    // client starts working on the next turn, so the limits and listeners set below are in place
    // in time.
    update_ = std::make_shared<HotUpdate>(true, documentUrl_, backup, packaged_->installerUrl);
    update_->setUnpackLimits(packaged_->unpackLimits);
    auto on = [this](const char* type, std::function<void(const platform::Event&)> handler) {
        const auto id = update_->addEventListener(type, [handler](platform::Event& e) { handler(e); });
        // Kept together so that dropUpdateSubscriptions() can silence the client in one step,
        // whichever state it is in.
        updateSubscriptions_.emplace_back(update_, id);
    };
    on(HotUpdate::LOCAL_VERSION, [this](const platform::Event&) { onLocalVersion(); });
    on(HotUpdate::PROGRESS, [this](const platform::Event& e) { onProgress(e.payload()); });
    on(HotUpdate::ERROR, [this](const platform::Event&) { onUpdateError(); });
    on(HotUpdate::COMPLETE, [this](const platform::Event&) { onUpdateComplete(); });
}

void Main::onLocalVersion() {
    // ver2string() expects a number relative to the base, hence the subtraction: 1007 with base
    // 1000 is passed as 7.
    showStatus("当前版本: " + update_->ver2string(update_->localVersion() - update_->baseVersion()));
}

void Main::onProgress(const platform::Value& payload) {
    const double loaded = payload.get("bytesLoaded").toNumber();
    const double total = payload.get("bytesTotal").toNumber();
    // A total of 0 means the size is unknown and is shown as 0 percent.
    const int percent = total == 0 ? 0 : static_cast<int>(loaded / total * 100);
    if (loadingScreen_) loadingScreen_->call("UpdatePro", {percent});
    showStatus("正在下载中...");
    // An update that includes the main module is not finished here but replaced by the installer.
    // The test of countdown_ keeps later progress from starting a second countdown.
    if (!update_->updateMain() || countdown_) return;
    showStatus("当前版本: " + update_->ver2string(update_->localVersion() - update_->baseVersion()) +
               " ,请下载最新版本!");
    // The client may go on downloading during the countdown; without its listeners it can no
    // longer change the status or reach handOff(). The client itself is kept.
    dropUpdateSubscriptions();
    countdown_ = std::make_unique<InstallerCountdown>(update_->apkUrl(), [this](const std::string& text) {
        showStatus(text);
    });
}

void Main::onUpdateError() {
    showStatus("版本更新失败，请尝试重新连接或重新安装客户端!");
    ++errorTimes_;
    // The count runs across clients: the first two errors each start a new client on the backup
    // configuration, and the third leaves the failure message standing.
    if (errorTimes_ >= 3) {
        platform::trace("[Main] update failed three times; stopping");
        dropUpdateSubscriptions();
        return;
    }
    showStatus("正在更换备用服务器......");
    // The listeners go first, then the old client is set aside, and only then does startUpdate()
    // fill update_ again. Assigning over it directly could destroy the client in the middle of its
    // own notification.
    dropUpdateSubscriptions();
    retireClient();
    startUpdate(true);
    bLocal_ = true;
}

// The client is inside its own notification: it goes away on the next turn of the loop.
void Main::retireClient() {
    platform::EventLoop::get().setTimeout(0, [finished = std::move(update_)] {});
}

void Main::onUpdateComplete() {
    showStatus("更新完毕，当前版本号: " + update_->ver2string(update_->version()));
    // A changed main module calls for a restart, so this run does not hand off to it.
    if (update_->updateMain()) {
        showStatus("更新完毕，请重新启动应用！");
        dropUpdateSubscriptions();
        return;
    }
    dropUpdateSubscriptions();
    // Frees the client's lists and configuration but keeps the object, which is still inside its
    // "complete" notification.
    update_->unsetup();
    if (auto display = std::dynamic_pointer_cast<platform::DisplayObject>(loadingScreen_)) {
        // The screen is removed only while it is still a child of this object, since it may have
        // been moved or taken away meanwhile.
        if (display->parent() == this) removeChild(*display);
    }
    // From here on showStatus() writes to the label, which later messages such as a failed module
    // start depend on.
    loadingScreen_.reset();
    handOff();
}

void Main::dropUpdateSubscriptions() { updateSubscriptions_.clear(); }

// --- hand-off

void Main::handOff() {
    const ModuleTrust trust(packaged_->publicKey);
    // The bytes that passed the check are handed straight to the loader. Reading the file a second
    // time could load something other than what was checked.
    if (auto module = trust.readTrusted(documents(), mainModulePath())) {
        loadMainModule(*module);
        return;
    }
    toast("主文件丢失，正在前往服务器下载……" + mainModulePath(), 1);
    repair();
}

void Main::repair() {
    // One repair at a time: a second request while a download is running is ignored. Both
    // callbacks empty repair_, so a new attempt is possible afterwards.
    if (repair_) return;
    repair_ = std::make_unique<MainModuleDownload>(
        packaged_->downloadBase,
        [this](platform::Bytes module, std::string signature) { onRepaired(std::move(module), signature); },
        [this](const std::string& why) {
            platform::trace("[Main] repair failed: " + why);
            // The download is inside its own callback and owns the text passed in, so it is
            // released a turn later.
            dropLater(repair_);
            toast("修复失败，请卸载APP重新安装", 1);
        });
}

void Main::onRepaired(platform::Bytes module, const std::string& signature) {
    dropLater(repair_);
    // The download is named VEMO.so on the service: its signature must name the client module.
    if (const auto why = ModuleTrust(packaged_->publicKey).refusal(module, signature, mainModulePath())) {
        platform::trace("[Main] repair failed: the downloaded module " + *why);
        toast("修复失败，请卸载APP重新安装", 1);
        return;
    }
    try {
        documents().writeFile(mainModulePath(), module);
        documents().writeText(mainModulePath() + ".sig", signature);
    } catch (const platform::Error& e) {
        platform::trace(std::string("[Main] repair failed: ") + e.what());
        toast("修复失败，请卸载APP重新安装", 1);
        return;
    }
    toast("主文件已重置，正在重新加载……" + mainModulePath(), 1);
    loadMainModule(module);
}

// Expects bytes whose signature has been checked, as both callers do; it makes no check of its
// own.
void Main::loadMainModule(const platform::Bytes& module) {
    std::shared_ptr<platform::Object> root;
    try {
        root = platform::ModuleLoader::loadBytes(module, kMainModule);
    } catch (const std::exception& e) {
        platform::trace(std::string("[Main] the main module cannot be started: ") + e.what());
        showStatus("主文件无法启动，请卸载APP重新安装");
        return;
    }
    // Set before "MainInfo" is called, so that native results arriving during that call can
    // already be forwarded to the module.
    mainRoot_ = root;
    platform::trace("[Main] handing off to " + mainModulePath());
    // The entry point is optional, and an exception from it is only logged; the module is still
    // put on the stage afterwards.
    if (root->has("MainInfo")) {
        try {
            root->call("MainInfo", {bridge()});
        } catch (const std::exception& e) {
            platform::trace(std::string("[Main] MainInfo failed: ") + e.what());
        }
    }
    if (auto display = std::dynamic_pointer_cast<platform::DisplayObject>(root); display && stage())
        stage()->addChild(display);
}

// --- forwarding of native results

void Main::forward(const std::string& code, const std::string& payload, bool toastOnFailure) {
    // The number ends up in the toast: 1 when no main module is loaded yet, 2 when it has no
    // "call" member, 3 when the call threw. A result that fails is dropped, not kept for a later
    // attempt.
    int failure = 0;
    if (!mainRoot_) failure = 1;
    else if (!mainRoot_->has("call")) failure = 2;
    else {
        try {
            mainRoot_->call("call", {code, payload});
        } catch (const std::exception& e) {
            platform::trace("[Main] forwarding " + code + " failed: " + e.what());
            failure = 3;
        }
    }
    if (failure != 0 && toastOnFailure) toast("错误Id:" + std::to_string(failure), 0);
}

// --- status line and toasts

void Main::showStatus(const std::string& text) {
    // Progress repeats the same text many times, so only a changed text is logged, while the
    // display is refreshed on each call.
    if (text != lastStatus_) platform::trace("[Main] " + text);
    lastStatus_ = text;
    if (loadingScreen_) {
        // With a loading screen the text goes there and the label is left alone. The member name
        // must match the one the screen offers, as with "UpdatePro" in onProgress().
        loadingScreen_->call("ChangInfo", {text});
        return;
    }
    if (!statusLabel_) createStatusLabel();
    statusLabel_->setText(text);
    centreStatusLabel();
}

void Main::toast(const std::string& message, std::int32_t duration) {
    platform::trace("[Main] toast: " + message);
    // Before start() has fetched the bridge, a toast is only logged.
    if (bridge_) bridge_->showToast(message, duration);
}

platform::Subscription Main::listenOnStage(const std::string& type, std::function<void(platform::Event&)> listener) {
    platform::Stage* s = stage();
    if (!s) return {};
    auto dispatcher = std::dynamic_pointer_cast<platform::NotificationSource>(s->shared_from_this());
    return platform::Subscription(dispatcher, dispatcher->addEventListener(type, std::move(listener)));
}

}  // namespace launcher
