#pragma once

#include <cstdint>

#include "platform/core/Value.h"

namespace plugin_sdk {

// The setup record a host hands to a plug-in. No plug-in of this system reads it; hosts
// use it to pass what they like.
struct PluginSetupData {
    std::int32_t version = 0;
    std::int32_t classId = 0;
    platform::Value data;

    // From a map or object with the members "version", "classId" and "data"; missing
    // members read as 0 and null.
    static PluginSetupData fromValue(const platform::Value& value);
    // A new map with the three members.
    platform::Value toValue() const;
};

}  // namespace plugin_sdk
