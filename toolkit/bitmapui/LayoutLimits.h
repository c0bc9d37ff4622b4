#pragma once

#include <cstddef>

namespace halvern::bitmapui {

// What one layout document may cost the reader: every element becomes a component, and a
// document of 100,000 texts took 18 s and a gigabyte. A document whose elements (its own
// and those of its includes, at every depth) are more than elementsPerDocument fails
// before they are built. A setting of the process; the default is many times what a
// screen holds.
struct LayoutLimits {
    std::size_t elementsPerDocument = 5000;

    static LayoutLimits& current();
};

}  // namespace halvern::bitmapui
