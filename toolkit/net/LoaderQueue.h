#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "toolkit/net/HxLoadData.h"
#include "toolkit/net/LoaderEvents.h"

namespace platform {
class Bitmap;
class DisplayContainer;
class PixelBuffer;
}  // namespace platform

namespace halvern::net {

class BackgroundJob;
class TransferChannel;

// The state every step loader shares: the pool, the waiting map, the in-flight marker,
// the transfer channel, the decoder's current job and the placeholders. Internal to the
// step loader.
class LoaderQueue {
public:
    static LoaderQueue& get();

    LoaderQueue();
    ~LoaderQueue();

    // --- instances
    // The step loaders: the current one, the first one constructed (it hears of progress),
    // and those the queue owns (made by StepLoader::me).
    LoaderEvents* current = nullptr;
    LoaderEvents* progressTarget = nullptr;
    std::vector<std::unique_ptr<LoaderEvents>> owned;

    // --- queue
    std::map<std::string, platform::Value, std::less<>> pool;
    std::map<std::string, std::vector<HxLoadData>, std::less<>> waiting;
    std::string marker;
    bool holdAfterTransfer = false;

    void request(std::string url, platform::Value callback, bool isPool, std::string type);
    void loadNext();
    void reset();

    bool isPlaceholder(const platform::Value& result) const;

private:
    void startTransfer(const std::string& address);
    void transferred(const std::string& address, platform::Bytes bytes);
    void decode(const std::string& address, const HxLoadData& first, platform::Bytes bytes);
    // Whether the picture fits beside those the loader has decoded and that are still in use.
    bool fitsBudget(const std::string& address, const platform::Bytes& bytes);
    using ModuleDone = std::function<void(platform::Value result, bool failure)>;
    void checkSignatureThenStart(const std::string& address, platform::Bytes bytes, ModuleDone done);
    void decoded(const std::string& address, const std::string& type, platform::Value result,
                 bool failed);
    void finish(const std::string& address, const platform::Value& result);
    void failed(const std::string& address);
    void endTransfer();
    // Drops outcomes of a transfer that reset() abandoned.
    bool stale(std::uint64_t generation) const { return generation != generation_; }

    platform::Value placeholderFor(const std::string& type);

    std::unique_ptr<TransferChannel> channel_;
    std::unique_ptr<BackgroundJob> decoder_;
    std::shared_ptr<platform::DisplayContainer> emptyModule_;
    std::shared_ptr<platform::Bitmap> blackImage_;
    std::vector<std::weak_ptr<platform::PixelBuffer>> decodedPictures_;
    std::uint64_t generation_ = 0;
};

}  // namespace halvern::net
