/*
 * Collects addresses in a held queue and reports progress over the whole batch. addLoadUIRes holds
 * and fills the queue until startLoad releases it. The overridden hooks then count addresses, turn
 * bytes into a percentage and tell the dispatcher's listeners.
 */
#include "toolkit/loader/ResourceCenter.h"

#include <algorithm>

#include "platform/core/NotificationSource.h"
#include "toolkit/net/LoaderQueue.h"

namespace halvern::loader {

namespace {
ResourceCenter* currentCenter = nullptr;
}

ResourceCenter& ResourceCenter::me() {
    // Owned by the shared loader state, like the loader that me() of the base makes.
    if (!currentCenter) net::LoaderQueue::get().owned.push_back(std::make_unique<ResourceCenter>(guardToken()));
    return *currentCenter;
}

ResourceCenter::ResourceCenter(const platform::Value& guard)
    : StepLoader(guard), dispatcher_(std::make_shared<platform::NotificationSource>()) {
    currentCenter = this;
}

ResourceCenter::~ResourceCenter() {
    if (currentCenter == this) currentCenter = nullptr;
}

void ResourceCenter::addLoadUIRes(std::string url, platform::Value complate, bool isPool, std::string type) {
    holdQueue();
    addLoad(std::move(url), std::move(complate), isPool, std::move(type));
}

void ResourceCenter::startLoad() {
    releaseQueue();
    loadNext();
}

void ResourceCenter::onNewAddress() {
    // The counters restart with the next batch's first address, not at the end, so the finished
    // batch's figures stay readable.
    if (batchFinished_) {
        maxLoadCount_ = 0;
        per_ = 0;
        batchFinished_ = false;
    }
    ++maxLoadCount_;
}

void ResourceCenter::onProgress(std::uint64_t loaded, std::uint64_t total) {
    double batch = std::max<std::uint32_t>(maxLoadCount_, 1);
    double waiting = static_cast<double>(waitingCount());
    double done = std::max(0.0, batch - waiting);
    double current = total > 0 ? std::min(1.0, double(loaded) / double(total)) : 0.0;
    // With maxLoadCount_ 4, 2 waiting and half the bytes in: 100 * (2 + 0.5) / 4 = 62.5, stored as
    // 62.
    double percent = 100.0 * (done + current) / batch;
    per_ = static_cast<std::uint32_t>(std::clamp(percent, 0.0, 100.0));
    dispatcher_->dispatch("change", per_);
}

void ResourceCenter::complate() {
    StepLoader::complate();
    if (!batchFinished_) per_ = 100;
    // Set before the dispatch, so an address requested by a "complete" listener opens a new batch.
    batchFinished_ = true;
    dispatcher_->dispatch("complete");
}

}  // namespace halvern::loader
