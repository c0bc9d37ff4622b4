// The launcher's side facing the main client module: the bridge object and the operations
// reached through `father`.
#include "launcher/HotUpdate.h"
#include "launcher/Main.h"
#include "native_bridge/ZInstance.h"
#include "platform/core/Error.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/MemberTable.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/StandardFolders.h"
#include "platform/net/HttpTransfer.h"

namespace launcher {
namespace {

using Args = platform::ValueList;

// A missing or null argument reads as empty text, so a module may leave out trailing arguments
// without an index running past the list.
std::string text(const Args& a, std::size_t i) { return i < a.size() && !a[i].isNull() ? a[i].toString() : ""; }
// The fallback stands in only for a missing or null argument; an explicit 0 is kept. With fallback
// 60, {path} gives 60 and {path, 0} gives 0.
std::int32_t number(const Args& a, std::size_t i, std::int32_t fallback) {
    return i < a.size() && !a[i].isNull() ? a[i].toInt() : fallback;
}

}  // namespace

// The launcher must already be owned by a shared_ptr, since shared_from_this is used. DocumentUrl,
// DocAppId and bLocal are read once, while the map is built; the getters of the same names in
// classMembers() read the fields on each access.
platform::Value Main::bridge() {
    const platform::Directory docs = platform::StandardFolders::documentsDirectory();
    std::weak_ptr<Main> weak = std::static_pointer_cast<Main>(shared_from_this());
    // Each operation reaches the launcher only while it lives.
    auto op = [weak](auto body) {
        // The weak pointer is locked for the length of one call, so the launcher cannot vanish
        // while the body runs. Once it is gone, the operation does nothing.
        return platform::Value([weak, body](const Args& a) {
            if (auto self = weak.lock()) body(*self, a);
        });
    };
    platform::Value map = platform::Value::map();
    // Both folder entries end with a slash so that a file name can be appended directly;
    // DocumentUrl is passed on as it stands.
    map.set("path", docs.url() + "/");
    map.set("napath", docs.nativePath() + "/");
    // Unlike the operations below, this entry is a strong reference: a module that keeps the map
    // keeps the launcher alive, which is the cycle release() has to break.
    map.set("father", shared_from_this());
    map.set("DocumentUrl", documentUrl_);
    map.set("DocAppId", docAppId_);
    map.set("bLocal", bLocal_);
    map.set("ShowToast", op([](Main& m, const Args& a) { m.deviceToast(text(a, 0), number(a, 1, 0)); }));
    map.set("VideoRecord", op([](Main& m, const Args& a) { m.deviceVideoRecord(text(a, 0), number(a, 1, 60)); }));
    map.set("VideoRecordHD", op([](Main& m, const Args& a) { m.deviceVideoRecordHD(text(a, 0), number(a, 1, 60)); }));
    map.set("VideoPlay", op([](Main& m, const Args& a) { m.deviceVideoPlay(text(a, 0)); }));
    map.set("Vibrator", op([](Main& m, const Args& a) { m.deviceVibrator(number(a, 0, 1)); }));
    map.set("CameraHD", op([](Main& m, const Args& a) { m.deviceCameraSys(text(a, 0), number(a, 1, 15)); }));
    map.set("bReadyGeTui", true);
    return map;
}

// The capture flag and the priority are ignored. The subscription is stored in moduleListeners_ so
// that it outlasts this call; one with id 0 is not stored, though the 0 is still returned to the
// caller.
platform::ListenerId Main::addEventListener(std::string type, Listener listener, bool, int) {
    auto subscription = listenOnStage(type, std::move(listener));
    const platform::ListenerId id = subscription.id();
    if (id != 0) moduleListeners_.push_back(std::move(subscription));
    return id;
}

// Searches only the listeners added through addEventListener, so the id of one of the launcher's
// own subscriptions yields false and leaves that subscription in place.
bool Main::removeEventListener(platform::ListenerId id) {
    const auto removed = std::erase_if(moduleListeners_, [id](const platform::Subscription& s) { return s.id() == id; });
    return removed > 0;
}

bool Main::hasEventListener(std::string_view type) const {
    const platform::Stage* s = stage();
    // While the launcher is not on a stage there is nobody to ask, and the answer is false.
    return s ? s->hasEventListener(type) : false;
}

bool Main::willTrigger(std::string_view type) const {
    const platform::Stage* s = stage();
    return s ? s->willTrigger(type) : false;
}

void Main::deviceToast(const std::string& message, std::int32_t duration) { toast(message, duration); }
void Main::deviceVideoPlay(const std::string& url) { native_bridge::ZInstance::getInstance()->startVideoPlay(url); }
// The default time is written in three places that must agree: the declaration in the header, the
// fallback in bridge() and the fallback in classMembers(). It is 60 for both recordings, 15 for
// the camera, 1 for the vibrator and 0 for a toast.
void Main::deviceVideoRecord(const std::string& savePath, std::int32_t time) {
    native_bridge::ZInstance::getInstance()->startVideoRecord(savePath, time);
}
void Main::deviceVideoRecordHD(const std::string& savePath, std::int32_t time) {
    native_bridge::ZInstance::getInstance()->startVideoRecordHD(savePath, time);
}
void Main::deviceVibrator(std::int32_t time) { native_bridge::ZInstance::getInstance()->vibrate(time); }
void Main::deviceCameraSys(const std::string& savePath, std::int32_t time) {
    native_bridge::ZInstance::getInstance()->cameraHD(savePath, time);
}
void Main::deviceScreenShot() { native_bridge::ZInstance::getInstance()->screenShot(); }
void Main::deviceStarGeTuiService() { native_bridge::ZInstance::getInstance()->startGeTuiService(); }

std::string Main::createFile(const std::string& name, const platform::PixelBuffer& image) {
    // Encoding needs the pixels, so a released image is refused before anything is written.
    if (image.released()) throw platform::Error("CreateFile: the image has been released");
    const platform::Bytes jpeg = platform::ImageCodec::encodeJpeg(image, 80);
    const platform::Directory docs = platform::StandardFolders::documentsDirectory();
    docs.writeFile(name, jpeg);
    return docs.resolve(name).string();
}

// Creates the label on first use, so the module may call this before any status was shown. The
// text goes straight to the label and is not recorded in lastStatus_, which status() returns.
void Main::updateLabel(const std::string& text) {
    if (!statusLabel_) createStatusLabel();
    statusLabel_->setText(text);
}

void Main::downloadMain() {
    // The download address comes from the packaged settings, so a call made before they are read
    // is ignored.
    if (!packaged_) return;
    repair();
}

std::optional<platform::Bytes> Main::readByteArray(const std::string& file) const { return HotUpdate::readByteArray(file); }

bool Main::saveByteArray(const std::string& file, const platform::Bytes& bytes) const {
    return HotUpdate::saveByteArray(file, bytes);
}

// Several loads may run at once; fileLoads_ holds each one until it ends, and both outcomes pass
// through forget.
void Main::loadFile(const std::string& url, std::function<void(const std::string&)> callback) {
    // The holder exists before the transfer does, so that the callbacks, which are built first,
    // can later find the transfer they belong to.
    auto transfer = std::make_shared<std::shared_ptr<platform::HttpTransfer>>();
    auto forget = [this, transfer] {
        std::erase(fileLoads_, *transfer);
        // Moving the pointer out empties the holder and ends the cycle in which the transfer owns
        // its callbacks, they own the holder and the holder owns the transfer. The timer keeps the
        // transfer alive until its running callback has returned.
        platform::EventLoop::get().setTimeout(0, [finished = std::move(*transfer)] {});
    };
    platform::HttpTransfer::Callbacks callbacks;
    callbacks.onComplete = [forget, callback = std::move(callback)](const platform::HttpResponse& response) {
        // The list is put in order before the callback runs, so the callback may itself start
        // another load. The response stays valid because the timer still holds the transfer.
        forget();
        callback(response.text());
    };
    callbacks.onFailure = [forget, url](const platform::HttpFailure& failure) {
        platform::trace("[Main] loadFile " + url + " failed: " + failure.message);
        forget();
    };
    *transfer = std::make_shared<platform::HttpTransfer>(platform::HttpRequest{url, {}}, std::move(callbacks));
    fileLoads_.push_back(*transfer);
}

const platform::MemberTable& Main::classMembers() {
    static const auto table =
        platform::MemberTableOf<Main>("Main", &DrawingContainer::classMembers())
            .getter("DocumentUrl", [](const Main& m) { return m.documentUrl(); })
            .getter("DocAppId", [](const Main& m) { return m.docAppId(); })
            .getter("appMainVer", [](const Main& m) { return m.appMainVer(); })
            .getter("docMainVer", [](const Main& m) { return m.docMainVer(); })
            .getter("bLocal", [](const Main& m) { return m.bLocal(); })
            .getter("ErrorTimes", [](const Main& m) { return m.errorTimes(); })
            .method("DeviceToast", [](Main& m, const Args& a) { m.deviceToast(text(a, 0), number(a, 1, 0)); })
            .method("DeviceVideoPlay", [](Main& m, const Args& a) { m.deviceVideoPlay(text(a, 0)); })
            .method("DeviceVideoRecord", [](Main& m, const Args& a) { m.deviceVideoRecord(text(a, 0), number(a, 1, 60)); })
            .method("DeviceVideoRecordHD", [](Main& m, const Args& a) { m.deviceVideoRecordHD(text(a, 0), number(a, 1, 60)); })
            .method("DeviceVibrator", [](Main& m, const Args& a) { m.deviceVibrator(number(a, 0, 1)); })
            .method("DeviceCameraSys", [](Main& m, const Args& a) { m.deviceCameraSys(text(a, 0), number(a, 1, 15)); })
            .method("DeviceScreenShot", [](Main& m, const Args&) { m.deviceScreenShot(); })
            .method("DeviceStarGeTuiService", [](Main& m, const Args&) { m.deviceStarGeTuiService(); })
            .method("CreateFile", [](Main& m, const Args& a) -> platform::Value {
                const auto bitmap = a.size() > 1 ? a[1].as<platform::Bitmap>() : nullptr;
                if (!bitmap || !bitmap->bitmapData()) throw platform::Error("CreateFile needs a name and a bitmap");
                return m.createFile(text(a, 0), *bitmap->bitmapData());
            })
            .method("UpdateLbl", [](Main& m, const Args& a) { m.updateLabel(text(a, 0)); })
            .method("DownLoadMain", [](Main& m, const Args&) { m.downloadMain(); })
            .method("readByteArray", [](Main& m, const Args& a) -> platform::Value {
                auto bytes = m.readByteArray(text(a, 0));
                return bytes ? platform::Value(std::move(*bytes)) : platform::Value();
            })
            .method("saveByteArray", [](Main& m, const Args& a) {
                if (a.size() < 2 || !a[1].isBytes()) throw platform::Error("saveByteArray needs a file and bytes");
                return m.saveByteArray(text(a, 0), a[1].asBytes());
            })
            .method("loadFile", [](Main& m, const Args& a) {
                if (a.size() < 2 || !a[1].isFunction()) throw platform::Error("loadFile needs a URL and a callback");
                const platform::Value callback = a[1];
                m.loadFile(text(a, 0), [callback](const std::string& body) { callback.call({body}); });
            })
            // Listeners registered on the launcher hear what is announced on the stage.
            .method("addEventListener", [](Main& m, const Args& a) -> platform::Value {
                if (a.size() < 2 || !a[1].isFunction()) throw platform::Error("addEventListener needs a type and a listener");
                const platform::Value listener = a[1];
                return static_cast<double>(m.addEventListener(text(a, 0), [listener](platform::Event& e) {
                    listener.call({e.type(), e.payload()});
                }));
            })
            .method("removeEventListener", [](Main& m, const Args& a) {
                return m.removeEventListener(static_cast<platform::ListenerId>(a.empty() ? 0 : a[0].toNumber()));
            });
    return table;
}

}  // namespace launcher
