#pragma once

#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {

// JSON text to and from Value: objects are ValueMaps, arrays ValueLists, numbers doubles.
class Json {
public:
    // Nesting deeper than this is refused, so hostile text cannot exhaust the stack.
    static constexpr int maxDepth = 512;

    // Throws Error with the position of the fault for text that is not one JSON value.
    static Value parse(std::string_view text);

    // Whole numbers print without a fraction, NaN and infinities as null, bytes as an array
    // of numbers. Functions and objects are not data: left out of maps, null in lists (as a
    // script's JSON.stringify does). Throws Error for a list or map that contains itself.
    // Invalid UTF-8 in strings is replaced by U+FFFD. indent < 0 writes one line.
    static std::string write(const Value& value, int indent = -1);
};

}  // namespace platform
