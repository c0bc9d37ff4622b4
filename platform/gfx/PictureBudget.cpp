/*
 * Holds the process's one budget, built with its defaults on first use.
 */
#include "platform/gfx/PictureBudget.h"

namespace platform {

PictureBudget& PictureBudget::current() {
    static PictureBudget budget;
    return budget;
}

}  // namespace platform
