#include "plugin_sdk/IPluginSDK.h"

namespace plugin_sdk {

// Defined here so that the interface's type information lives in the shared library
// alone, and a host's casts find it in every plug-in module.
IPluginSDK::~IPluginSDK() = default;

}  // namespace plugin_sdk
