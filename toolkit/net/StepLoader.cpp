#include "toolkit/net/StepLoader.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/host/Application.h"
#include "platform/io/FileUrl.h"
#include "toolkit/net/LoaderQueue.h"

namespace halvern::net {

namespace {
// Must stay the same text as the marker LoaderQueue::endTransfer sets for a pending hold.
constexpr const char* kHeld = "waiting";
}

const platform::Value& StepLoader::guardToken() {
    // Compared by identity: no other value equals this list.
    static const platform::Value token = platform::Value::list();
    return token;
}

StepLoader& StepLoader::me() {
    LoaderQueue& queue = LoaderQueue::get();
    if (!queue.current) queue.owned.push_back(std::make_unique<StepLoader>(guardToken()));
    // Only a step loader's constructor makes itself the current one.
    return static_cast<StepLoader&>(*queue.current);
}

StepLoader::StepLoader(const platform::Value& guard) {
    if (guard != guardToken()) throw platform::Error("StepLoader是一个单例，请使用静态的me方法进行访问。");
    LoaderQueue& queue = LoaderQueue::get();
    // The newest loader takes over as current, but the progress target stays with the first until
    // that one is destroyed.
    queue.current = this;
    if (!queue.progressTarget) queue.progressTarget = this;
}

StepLoader::~StepLoader() {
    LoaderQueue& queue = LoaderQueue::get();
    if (queue.current == this) queue.current = nullptr;
    if (queue.progressTarget == this) queue.progressTarget = nullptr;
}

void StepLoader::addLoad(std::string url, platform::Value complate, bool isPool, std::string type) {
    if (os() == OS_MAC && isDesktop() && url.rfind('/', 0) == 0) {
        try {
            url = platform::FileUrl::fromPath(url);
        } catch (const std::exception&) {
            platform::trace("[StepLoader] 路径错误，无法加载");
            if (!complate.isNull()) complate.call({platform::Value()});
            return;
        }
    }
    if (url.rfind("http", 0) == 0) std::replace(url.begin(), url.end(), '\\', '/');
    // An empty address is dropped without calling complate.
    if (url.empty()) return;
    LoaderQueue::get().request(std::move(url), std::move(complate), isPool, std::move(type));
}

platform::Value StepLoader::getResByUrl(std::string_view url) const {
    const auto& pool = LoaderQueue::get().pool;
    auto found = pool.find(url);
    return found == pool.end() ? platform::Value() : found->second;
}

void StepLoader::deleteRes(std::string_view url) {
    LoaderQueue& queue = LoaderQueue::get();
    auto found = queue.pool.find(url);
    if (found == queue.pool.end()) return;
    // A placeholder is shared by other failed addresses, so its pixels must survive the removal of
    // one entry.
    if (auto view = found->second.as<platform::Bitmap>(); view && !queue.isPlaceholder(found->second)) {
        if (view->bitmapData()) view->bitmapData()->release();
    }
    queue.pool.erase(found);
}

void StepLoader::onAllComplate(std::function<void()> hook) { allComplate_ = std::move(hook); }

std::string StepLoader::os() {
    // Any system text that does not begin with "Mac" counts as "Win".
    return platform::Application::osText().rfind("Mac", 0) == 0 ? OS_MAC : OS_WIN;
}

bool StepLoader::isDesktop() {
    std::string kind = platform::Application::playerKind();
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
    return kind == "desktop";
}

bool StepLoader::isLoading() { return LoaderQueue::get().marker.empty(); }

// References obtained from me() dangle after this, as the instances it made are destroyed.
void StepLoader::resetShared() { LoaderQueue::get().reset(); }

void StepLoader::onProgress(std::uint64_t, std::uint64_t) {}

void StepLoader::complate() {
    if (!allComplate_) return;
    // Taken out before the call, so that the hook can set a new one through onAllComplate without
    // it being cleared afterwards.
    auto hook = std::move(allComplate_);
    allComplate_ = nullptr;
    try {
        hook();
    } catch (...) {
        platform::trace("[StepLoader] 尝试呼叫结束函数失败 " + platform::currentExceptionMessage());
    }
}

void StepLoader::loadNext() { LoaderQueue::get().loadNext(); }

const std::string& StepLoader::marker() { return LoaderQueue::get().marker; }

void StepLoader::holdQueue() {
    LoaderQueue& queue = LoaderQueue::get();
    // On an idle queue the hold starts now; with an address in flight the marker must stay, so
    // endTransfer applies the hold.
    if (queue.marker.empty() || queue.marker == kHeld) queue.marker = kHeld;
    else queue.holdAfterTransfer = true;
}

void StepLoader::releaseQueue() {
    LoaderQueue& queue = LoaderQueue::get();
    queue.holdAfterTransfer = false;
    // Only frees the marker: the next transfer starts when loadNext is called.
    if (queue.marker == kHeld) queue.marker.clear();
}
std::size_t StepLoader::waitingCount() { return LoaderQueue::get().waiting.size(); }

}  // namespace halvern::net
