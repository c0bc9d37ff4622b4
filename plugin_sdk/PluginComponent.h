#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/display/DrawingContainer.h"
#include "plugin_sdk/IPluginSDK.h"

namespace plugin_sdk {

// The base of every teaching plug-in: a display container that implements the contract
// with defaults a plug-in overrides where it has something to do. Its named members
// (MemberTable) carry the contract's names, so hosts that work by name reach it too.
//
// width and height are the size last given by setSize, not the size of what is drawn
// (DisplayObject::width); a plug-in may report fixed values instead.
class PluginComponent : public platform::DrawingContainer, public IPluginSDK {
public:
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* CLOSE = "close";

    // Version 2 unless a plug-in says otherwise.
    int sdkVersion() const override { return 2; }
    void setupStudent() override {}
    void setupTeach() override {}

    const std::string& pluginSDKID() const override { return pID_; }
    void setPluginSDKID(std::string id) override { pID_ = std::move(id); }
    std::int32_t pluginOwner() const override { return pOwner_; }
    void setPluginOwner(std::int32_t owner) override { pOwner_ = owner; }
    bool bindUI() const override { return false; }
    void setup(const PluginSetupData& data) override { setupData_ = data; }
    const PluginSetupData& setupData() const { return setupData_; }

    std::optional<platform::Bytes> getData() override { return std::nullopt; }
    void update(const platform::Bytes& blob) override {}
    void clear() override {}

    // Stores the size and redraws (see draw()).
    void setSize(double width, double height) override;
    double width() const override { return width_; }
    double height() const override { return height_; }

    // Free for the host; the plug-in never touches it.
    platform::Value data;

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

    // Replaces a stored width or height of 0 by the size of what is drawn, then announces
    // "resize". Plug-ins that lay out by size override it and call it last.
    virtual void draw();

private:
    double width_ = 0;
    double height_ = 0;
    std::string pID_;
    std::int32_t pOwner_ = 0;
    PluginSetupData setupData_;
};

}  // namespace plugin_sdk
