#pragma once

#include <cstddef>

#include "platform/core/Value.h"

namespace plugin_sdk {

class IPluginSDK;

// An optional addition to the plug-in contract, for hosts that carry a lesson to devices
// that join late or lost part of it. A plug-in that can say how many records a blob holds,
// and sum up what it shows in one blob, implements it beside IPluginSDK; a host finds it
// with snapshotOf() and keeps working with plug-ins that lack it.
class IPluginSnapshot {
public:
    // The version of this addition that the plug-in implements; later versions only add.
    static constexpr int currentVersion = 1;

    virtual ~IPluginSnapshot();

    virtual int snapshotVersion() const = 0;
    // How many records a blob of this plug-in holds: 0 for its "nothing pending" form.
    // Raises platform::Error for a blob that update would refuse.
    virtual std::size_t recordCount(const platform::Bytes& blob) const = 0;
    // One blob that, passed to update on a fresh copy, makes that copy show what this copy
    // shows now; the "nothing pending" form when there is nothing to show yet.
    virtual platform::Bytes snapshot() const = 0;
};

// The plug-in's snapshot addition, or nullptr when it has none (or too old a version).
IPluginSnapshot* snapshotOf(IPluginSDK& plugin);
const IPluginSnapshot* snapshotOf(const IPluginSDK& plugin);

}  // namespace plugin_sdk
