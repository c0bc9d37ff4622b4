#pragma once

#include <cstdint>

#include "platform/gfx/PictureBudget.h"

namespace platform::testing {

// Sets the process's picture budget for the scope and puts the old one back at the end.
class ScopedPictureBudget {
public:
    ScopedPictureBudget(std::uint64_t picturePixels, std::uint64_t loaderPixels);
    ScopedPictureBudget(const ScopedPictureBudget&) = delete;
    ScopedPictureBudget& operator=(const ScopedPictureBudget&) = delete;
    ~ScopedPictureBudget();

private:
    PictureBudget saved_;
};

}  // namespace platform::testing
