#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "plugin_sdk/PluginSetupData.h"

namespace plugin_sdk {

// The contract between a host and a teaching plug-in, in the order of its operations.
// Version 2 adds the two role switches at the front; a version-1 plug-in reports
// sdkVersion() 1 and its host does not call them.
//
// Blobs: a plug-in records its user's interactions and hands them out with getData; the
// host passes every non-empty result, in order, to update on the other copies, which
// replay them.
class IPluginSDK {
public:
    virtual ~IPluginSDK();

    // 1 or 2: which version of the contract the plug-in implements.
    virtual int sdkVersion() const = 0;

    // Version 2: the host switches its copies into their roles.
    virtual void setupStudent() = 0;
    virtual void setupTeach() = 0;

    virtual const std::string& pluginSDKID() const = 0;
    virtual void setPluginSDKID(std::string id) = 0;
    virtual std::int32_t pluginOwner() const = 0;
    virtual void setPluginOwner(std::int32_t owner) = 0;
    virtual bool bindUI() const = 0;
    virtual void setup(const PluginSetupData& data) = 0;

    // What was recorded since the last call; nullopt is "no buffer".
    virtual std::optional<platform::Bytes> getData() = 0;
    // Queues the blob's records for replay. A blob that ends inside a value or a record
    // raises platform::Error, and none of its records is queued.
    virtual void update(const platform::Bytes& blob) = 0;
    virtual void clear() = 0;

    virtual void setSize(double width, double height) = 0;
    virtual double width() const = 0;
    virtual double height() const = 0;
};

}  // namespace plugin_sdk
