#include "plugin_sdk/IPluginSnapshot.h"

#include "plugin_sdk/IPluginSDK.h"

namespace plugin_sdk {

// Defined here, like IPluginSDK's, so that a host's casts find the type in every module.
IPluginSnapshot::~IPluginSnapshot() = default;

IPluginSnapshot* snapshotOf(IPluginSDK& plugin) {
    auto* addition = dynamic_cast<IPluginSnapshot*>(&plugin);
    return addition != nullptr && addition->snapshotVersion() >= 1 ? addition : nullptr;
}

const IPluginSnapshot* snapshotOf(const IPluginSDK& plugin) { return snapshotOf(const_cast<IPluginSDK&>(plugin)); }

}  // namespace plugin_sdk
