#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/net/StepLoader.h"

namespace platform {
class NotificationSource;
}

namespace halvern::loader {

// The step loader with a held queue: requests made with addLoadUIRes wait until startLoad,
// then go one after another; progress goes out as "change" and the end as "complete" on
// dispatcher(). Creating it makes it the step loader's current instance too.
class ResourceCenter : public net::StepLoader {
public:
    static ResourceCenter& me();

    explicit ResourceCenter(const platform::Value& guard);
    ~ResourceCenter() override;

    // Holds the queue, then addLoad. Called while a transfer is in flight, the hold begins
    // once that transfer has ended.
    void addLoadUIRes(std::string url, platform::Value complate = {}, bool isPool = true,
                      std::string type = TYPE_BITMAP);
    void startLoad();

    // Percentage (0..100) of the current batch: the addresses requested since the queue
    // was last empty, the one in flight counted by its bytes.
    std::uint32_t per() const { return per_; }
    std::uint32_t maxLoadCount() const { return maxLoadCount_; }
    // "change" (payload: per) and "complete".
    const std::shared_ptr<platform::NotificationSource>& dispatcher() const { return dispatcher_; }

protected:
    void onProgress(std::uint64_t loaded, std::uint64_t total) override;
    void complate() override;
    void onNewAddress() override;

private:
    bool batchFinished_ = true;
    std::uint32_t per_ = 0;
    std::uint32_t maxLoadCount_ = 0;
    std::shared_ptr<platform::NotificationSource> dispatcher_;
};

}  // namespace halvern::loader
