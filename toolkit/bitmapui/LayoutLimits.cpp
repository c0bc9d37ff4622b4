/*
 * Hands out one shared, changeable limits object, created on first use.
 */
#include "toolkit/bitmapui/LayoutLimits.h"

namespace halvern::bitmapui {

LayoutLimits& LayoutLimits::current() {
    static LayoutLimits limits;
    return limits;
}

}  // namespace halvern::bitmapui
