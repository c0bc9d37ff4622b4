#pragma once

#include <string>

#include "platform/core/Value.h"

namespace halvern::net {

// One waiting request of the step loader: who asked for which address, how.
struct HxLoadData {
    std::string url;          // the address after normalisation
    platform::Value callback; // a function of one argument (the result or null), or null
    bool inpool = true;       // keep the result in the pool
    std::string type;         // one of StepLoader's TYPE_ constants, or any other text
};

}  // namespace halvern::net
