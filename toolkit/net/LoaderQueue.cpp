#include "toolkit/net/LoaderQueue.h"

#include <exception>

#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DrawingContainer.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PictureBudget.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/host/ModuleLoader.h"
#include "platform/io/Json.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/TrustedCode.h"
#include "platform/io/Utf8.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/net/BackgroundJob.h"
#include "toolkit/net/LoadType.h"
#include "toolkit/net/TransferChannel.h"
#include "toolkit/net/XmlResult.h"

namespace halvern::net {

namespace {

// Calls back with the result; a failing callback is logged and tried once more.
void deliver(const platform::Value& callback, const platform::Value& result) {
    try {
        callback.call({result});
        return;
    } catch (...) {
        platform::trace("资源加载回叫失败，尝试其他呼叫方式 " + platform::currentExceptionMessage());
    }
    // The second try runs the callback from its start, so whatever it did before throwing is done
    // twice. An exception here ends in the log and the caller's loop goes on.
    try {
        callback.call({result});
    } catch (...) {
        platform::trace("资源加载回叫失败 " + platform::currentExceptionMessage());
    }
}

std::string textOf(const platform::Bytes& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return platform::Utf8::sanitize(text);
}

void reportUnparsable(const std::string& firstLine, const std::string& reason, const std::string& text) {
    platform::trace(firstLine);
    platform::trace(reason);
    platform::trace("＝＝＝＝＝＝＝＝＝＝数据源如下＝＝＝＝＝＝＝＝＝＝");
    platform::trace(text);
}

// Unparsable text gives null, which finish hands to the callbacks but does not pool, so a later
// request fetches the address again.
platform::Value parseXml(const std::string& text) {
    try {
        return std::make_shared<XmlResult>(platform::XmlDocument::parse(text));
    } catch (const std::exception& e) {
        reportUnparsable("[StepLoader] 格式化xml失败，错误信息如下＝＝＝＝＝＝＝＝＝＝", e.what(), text);
        return {};
    }
}

platform::Value parseJson(const std::string& text) {
    try {
        return platform::Json::parse(text);
    } catch (const std::exception& e) {
        reportUnparsable("[StepLoader] 格式化json失败，错误信息如下＝＝＝＝＝＝＝＝＝＝", e.what(), text);
        return {};
    }
}

}  // namespace

LoaderQueue& LoaderQueue::get() {
    // Lives until the program ends, as the placeholders must; never destroyed, so that no
    // loader outlives it at exit.
    static LoaderQueue* queue = new LoaderQueue;
    return *queue;
}

LoaderQueue::LoaderQueue() : channel_(std::make_unique<TransferChannel>()) {}
LoaderQueue::~LoaderQueue() = default;

void LoaderQueue::request(std::string url, platform::Value callback, bool isPool, std::string type) {
    if (auto pooled = pool.find(url); pooled != pool.end()) {
        platform::Value result = pooled->second;
        if (!callback.isNull()) deliver(callback, result);
        // Nothing was queued, but on an idle, empty queue this call is what lets the all-done hook
        // fire after a pooled result.
        loadNext();
        return;
    }
    auto list = waiting.find(url);
    if (list == waiting.end()) {
        waiting[url].push_back(HxLoadData{url, callback, isPool, std::move(type)});
        // Told before loadNext, so a loader that calls holdQueue here on an idle queue keeps the
        // new address from starting.
        if (current) current->onNewAddress();
    } else {
        for (const HxLoadData& entry : list->second) {
            if (entry.callback == callback) {  // two null callbacks are the same too
                platform::trace("res is wating for load.");
                return;
            }
        }
        list->second.push_back(HxLoadData{url, callback, isPool, std::move(type)});
    }
    loadNext();
}

void LoaderQueue::loadNext() {
    if (!marker.empty()) return;
    if (waiting.empty()) {
        if (current) current->complate();
        return;
    }
    // The map is sorted, so addresses go out in text order, not in order of request: with b.png
    // and then a.png waiting, a.png is fetched first. The entry stays in waiting until the
    // outcome, so requests made meanwhile join it.
    std::string address = waiting.begin()->first;
    marker = address;
    startTransfer(address);
}

void LoaderQueue::startTransfer(const std::string& address) {
    // Each callback keeps this number: an outcome of a transfer started under 4 is dropped once
    // reset has made it 5, and cannot touch the new queue.
    std::uint64_t generation = generation_;
    TransferChannel::Callbacks callbacks;
    callbacks.onProgress = [this, generation](std::uint64_t loaded, std::uint64_t total) {
        if (!stale(generation) && progressTarget) progressTarget->onProgress(loaded, total);
    };
    callbacks.onComplete = [this, generation, address](platform::Bytes bytes) {
        if (!stale(generation)) transferred(address, std::move(bytes));
    };
    callbacks.onFailure = [this, generation, address](const std::string&) {
        if (!stale(generation)) failed(address);
    };
    channel_->start(address, std::move(callbacks));
}

void LoaderQueue::transferred(const std::string& address, platform::Bytes bytes) {
    auto list = waiting.find(address);
    if (list == waiting.end() || list->second.empty() || bytes.empty()) {
        finish(address, {});
        return;
    }
    const HxLoadData first = list->second.front();
    if (first.type == LoadType::BITMAP || first.type == LoadType::MODULE) {
        decode(address, first, std::move(bytes));
    } else if (first.type == LoadType::STRING) {
        finish(address, textOf(bytes));
    } else if (first.type == LoadType::XML) {
        finish(address, parseXml(textOf(bytes)));
    } else if (first.type == LoadType::JSON) {
        finish(address, parseJson(textOf(bytes)));
    } else {
        finish(address, platform::Value(std::move(bytes)));
    }
}

void LoaderQueue::decode(const std::string& address, const HxLoadData& first, platform::Bytes bytes) {
    std::uint64_t generation = generation_;
    auto done = [this, generation, address, type = first.type](platform::Value result, bool failure) {
        if (!stale(generation)) decoded(address, type, std::move(result), failure);
    };
    if (first.type == LoadType::MODULE) {
        checkSignatureThenStart(address, std::move(bytes), done);
        return;
    }
    if (!fitsBudget(address, bytes)) {
        done({}, true);
        return;
    }
    decoder_ = std::make_unique<BackgroundJob>([this, done, generation, address, bytes = std::move(bytes)]() -> std::function<void()> {
        std::shared_ptr<platform::PixelBuffer> image;
        try {
            image = platform::ImageCodec::decode(bytes, address);
        } catch (const std::exception&) {
        }
        return [this, done, generation, image] {
            if (image && !stale(generation)) decodedPictures_.push_back(image);
            if (image) done(std::make_shared<platform::Bitmap>(image), false);
            else done({}, true);
        };
    });
}

bool LoaderQueue::fitsBudget(const std::string& address, const platform::Bytes& bytes) {
    const auto size = platform::ImageCodec::size(bytes);
    // Unreadable or larger than one picture may be: the decoder refuses it itself.
    if (!size || size->pixels() > platform::PictureBudget::current().picturePixels) return true;
    std::erase_if(decodedPictures_, [](const auto& picture) {
        const auto alive = picture.lock();
        return !alive || alive->released();
    });
    std::uint64_t inUse = 0;
    for (const auto& picture : decodedPictures_) {
        const auto alive = picture.lock();
        inUse += std::uint64_t(alive->width()) * std::uint64_t(alive->height());
    }
    const std::uint64_t budget = platform::PictureBudget::current().loaderPixels;
    if (inUse + size->pixels() <= budget) return true;
    platform::trace("[StepLoader] " + address + " is refused: its " + std::to_string(size->width) + " x " +
                    std::to_string(size->height) + " pixels do not fit beside the " + std::to_string(inUse) +
                    " pixels of the pictures in use (at most " + std::to_string(budget) + ")");
    return false;
}

// A fetched module is code from outside: it starts only when "<address>.sig" holds under the
// application's trusted key for the module its address names. Its signature is fetched on
// the same channel, whose transfer has just ended; the queue stays on this address meanwhile.
void LoaderQueue::checkSignatureThenStart(const std::string& address, platform::Bytes bytes, ModuleDone done) {
    auto module = std::make_shared<platform::Bytes>(std::move(bytes));
    const auto judge = [address, module, done](const std::optional<std::string>& signature) {
        const std::string name = platform::ModuleSignature::moduleName(address.substr(0, address.find_first_of("?#")));
        if (const auto refusal = platform::TrustedCode::refusal(*module, signature, name)) {
            platform::trace("[StepLoader] the module " + address + " " + *refusal + "; it is not started");
            done({}, true);
            return;
        }
        // Modules make objects of the display tree: they start on the event thread.
        try {
            done(platform::Value(platform::ModuleLoader::loadBytes(*module, address)), false);
        } catch (const std::exception&) {
            done({}, true);
        }
    };
    const std::uint64_t generation = generation_;
    TransferChannel::Callbacks callbacks;
    callbacks.onComplete = [this, generation, judge](platform::Bytes signature) {
        if (!stale(generation)) judge(textOf(signature));
    };
    callbacks.onFailure = [this, generation, judge](const std::string&) {
        if (!stale(generation)) judge(std::nullopt);
    };
    // Started from the loop, not inside the channel's own completion of the module.
    platform::EventLoop::get().post([this, generation, address, callbacks = std::move(callbacks)]() mutable {
        if (!stale(generation)) channel_->start(address + ".sig", std::move(callbacks));
    });
}

void LoaderQueue::decoded(const std::string& address, const std::string& type, platform::Value result,
                          bool failure) {
    // The placeholder is not null, so finish pools it like a real result: with pooling on, later
    // requests get it without another fetch until deleteRes or a reset.
    if (failure) {
        platform::trace("【StepLoader】不支持的资源类型： " + type);
        result = placeholderFor(type);
    }
    finish(address, result);
}

platform::Value LoaderQueue::placeholderFor(const std::string& type) {
    if (type == LoadType::MODULE) {
        if (!emptyModule_) emptyModule_ = std::make_shared<platform::DrawingContainer>();
        return emptyModule_;
    }
    if (!blackImage_) {
        auto black = std::make_shared<platform::PixelBuffer>(512, 512, false, 0xFF000000);
        blackImage_ = std::make_shared<platform::Bitmap>(black);
    }
    return blackImage_;
}

bool LoaderQueue::isPlaceholder(const platform::Value& result) const {
    if (!result.isObject()) return false;
    return (blackImage_ && result.asObject() == blackImage_) ||
           (emptyModule_ && result.asObject() == emptyModule_);
}

void LoaderQueue::finish(const std::string& address, const platform::Value& result) {
    auto list = waiting.find(address);
    std::vector<HxLoadData> entries;
    if (list != waiting.end()) entries = std::move(list->second);
    // Pooling and erasing come before the callbacks: one that asks for the same address again is
    // served from the pool or, if nothing was pooled, starts a new waiting entry. The first
    // entry's inpool decides for all.
    if (!entries.empty() && entries.front().inpool && !result.isNull()) pool[entries.front().url] = result;
    platform::trace("[stepLoader] 开始处理" + address);
    if (list != waiting.end()) waiting.erase(list);
    std::uint64_t generation = generation_;
    // The last requester is called first. The marker still holds the address, so new addresses
    // asked for by a callback only queue up, and no transfer starts inside the loop.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->callback.isNull()) deliver(entry->callback, result);
        if (stale(generation)) return;  // a callback reset the loader
    }
    endTransfer();
}

// Works like finish, but pools nothing, so the address can be tried again, and a throwing callback
// is logged without a second try.
void LoaderQueue::failed(const std::string& address) {
    auto list = waiting.find(address);
    std::vector<HxLoadData> entries;
    if (list != waiting.end()) {
        entries = std::move(list->second);
        waiting.erase(list);
    }
    std::string missing = "[StepLoader]资源" + address + "未找到。";
    std::uint64_t generation = generation_;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        try {
            if (!entry->callback.isNull()) entry->callback.call({platform::Value()});
            platform::trace(missing);
        } catch (...) {
            platform::trace(missing + "回叫空失败 " + platform::currentExceptionMessage());
        }
        if (stale(generation)) return;
    }
    endTransfer();
}

void LoaderQueue::endTransfer() {
    // With a hold pending the marker goes straight from the address to "waiting", so the loadNext
    // below returns at once.
    marker = holdAfterTransfer ? "waiting" : "";
    holdAfterTransfer = false;
    loadNext();
}

void LoaderQueue::reset() {
    ++generation_;
    channel_->cancel();
    decoder_.reset();
    pool.clear();
    waiting.clear();
    decodedPictures_.clear();
    marker.clear();
    holdAfterTransfer = false;
    progressTarget = nullptr;
    auto instances = std::move(owned);
    instances.clear();
    current = nullptr;
}

}  // namespace halvern::net
