#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"
#include "toolkit/net/LoadType.h"
#include "toolkit/net/LoaderEvents.h"

namespace halvern::net {

// The toolkit's one way of fetching files: one transfer at a time, requests for the same
// address merged, results typed by load type and pooled by address.
//
// An address is a path under the program's base folder (the application directory), an
// absolute path, a "file:" URL or an http(s) URL. Results reach the callbacks as Values:
//   "bitmap" -> platform::Bitmap (its bitmapData() is the decoded picture), null if no image
//   "so"     -> the module's root object (ModuleLoader); only a module whose "<address>.sig"
//               holds under the application's trusted key for the module of that name
//               starts (platform::TrustedCode), any other gets the empty placeholder
//   "string" -> string, "json" -> the parsed value, "xml" -> XmlResult
//   "bin" and anything else -> bytes
// Failures arrive as null. A pooled result is delivered before addLoad returns; every other
// result later, from the event loop.
//
// The queue, the pool and the channels are shared by every instance; an instance only
// carries its all-done hook and its overrides (ResourceCenter).
class StepLoader : public LoaderEvents {
public:
    static constexpr const char* TYPE_BITMAP = LoadType::BITMAP;
    static constexpr const char* TYPE_MODULE = LoadType::MODULE;
    static constexpr const char* TYPE_STRING = LoadType::STRING;
    static constexpr const char* TYPE_XML = LoadType::XML;
    static constexpr const char* TYPE_JSON = LoadType::JSON;
    static constexpr const char* TYPE_BIN = LoadType::BIN;
    static constexpr const char* OS_MAC = "Mac";
    static constexpr const char* OS_WIN = "Win";

    // The current instance, created on first use. The latest constructed loader (a
    // ResourceCenter too) is the current one.
    static StepLoader& me();

    // Throws platform::Error unless guard is the class's private token (use me()).
    explicit StepLoader(const platform::Value& guard);
    StepLoader(const StepLoader&) = delete;
    StepLoader& operator=(const StepLoader&) = delete;
    virtual ~StepLoader();

    // complate: a function value called with the result (or null); null for none. The same
    // function value (by identity) asked twice for a waiting address is dropped.
    void addLoad(std::string url, platform::Value complate = {}, bool isPool = true,
                 std::string type = TYPE_BITMAP);
    platform::Value getResByUrl(std::string_view url) const;
    // Forgets the pooled result; a pooled picture's pixels are released first.
    void deleteRes(std::string_view url);
    // Called once, the next time the loader finds nothing left to fetch; then cleared.
    void onAllComplate(std::function<void()> hook);

    static std::string os();       // "Mac" or "Win"
    static bool isDesktop();
    // True when no transfer is in flight: the published name says the opposite, and callers
    // rely on this sense.
    static bool isLoading();

    // Forgets the whole shared state: cancels the transfer in flight, empties the queue and
    // the pool, drops the instances made by me() and the progress binding. For a program
    // that restarts its toolkit, and for tests (the event loop's reset drops deliveries).
    static void resetShared();

protected:
    static const platform::Value& guardToken();

    // The queue's events (LoaderEvents): nothing by default for a new address or progress;
    // when nothing is left, the all-done hook, to which ResourceCenter adds its "complete".
    void onProgress(std::uint64_t loaded, std::uint64_t total) override;
    void complate() override;
    void onNewAddress() override {}
    void loadNext();

    // Queue access for subclasses. The marker is the address in flight, "" when idle and
    // "waiting" while held.
    static const std::string& marker();
    // Holds the queue now, or once the transfer in flight has ended.
    static void holdQueue();
    // Ends a hold (or a hold still to come); a transfer in flight goes on.
    static void releaseQueue();
    static std::size_t waitingCount();  // addresses waiting, the one in flight included

private:
    std::function<void()> allComplate_;
};

}  // namespace halvern::net
