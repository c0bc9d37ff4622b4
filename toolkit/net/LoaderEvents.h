#pragma once

#include <cstdint>

namespace halvern::net {

// What the shared queue tells the loaders it serves (StepLoader and its subclasses). The
// queue knows them only through this, so that it does not depend on the loader's class.
class LoaderEvents {
public:
    virtual ~LoaderEvents() = default;

    // A request made a new address wait (it was neither pooled nor waiting already).
    virtual void onNewAddress() = 0;
    // Bytes received of the current transfer and the announced total (0 when unknown).
    virtual void onProgress(std::uint64_t loaded, std::uint64_t total) = 0;
    // Nothing is left to fetch.
    virtual void complate() = 0;
};

}  // namespace halvern::net
