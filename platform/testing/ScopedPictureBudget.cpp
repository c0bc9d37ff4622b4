/*
 * Copies the current picture budget before overwriting it and writes the copy back on destruction,
 * so overlapping scopes must end in reverse order.
 */
#include "platform/testing/ScopedPictureBudget.h"

namespace platform::testing {

ScopedPictureBudget::ScopedPictureBudget(std::uint64_t picturePixels, std::uint64_t loaderPixels)
    : saved_(PictureBudget::current()) {
    PictureBudget::current() = {picturePixels, loaderPixels};
}

ScopedPictureBudget::~ScopedPictureBudget() { PictureBudget::current() = saved_; }

}  // namespace platform::testing
