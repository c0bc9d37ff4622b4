#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "plugin_sdk/IPluginSnapshot.h"
#include "plugin_sdk/PluginComponent.h"

namespace classroom::testing {

// A teacher's plug-in that hands out the blobs given to it, one per getData.
class ScriptedPlugin : public plugin_sdk::PluginComponent {
public:
    void push(platform::Bytes blob) { queued_.push_back(std::move(blob)); }
    std::optional<platform::Bytes> getData() override;

private:
    std::deque<platform::Bytes> queued_;
};

// A student's plug-in that keeps every blob given to update.
class RecordingPlugin : public plugin_sdk::PluginComponent {
public:
    void update(const platform::Bytes& blob) override { received.push_back(blob); }
    std::vector<platform::Bytes> received;
};

// A plug-in with the snapshot addition whose records are single numbers without a count
// (like the lens's): what its user does is record(n), and it shows the last number
// recorded or replayed.
class NumberPlugin : public plugin_sdk::PluginComponent, public plugin_sdk::IPluginSnapshot {
public:
    void record(std::int32_t n);
    std::optional<platform::Bytes> getData() override;
    void update(const platform::Bytes& blob) override;

    int snapshotVersion() const override { return currentVersion; }
    std::size_t recordCount(const platform::Bytes& blob) const override;
    platform::Bytes snapshot() const override;

    std::vector<std::int32_t> received;  // every number update was given, in order
    std::size_t updates = 0;
    std::optional<std::int32_t> shown;

private:
    std::vector<std::int32_t> pending_;
};

// A blob holding one number, to follow blobs through the link.
platform::Bytes numbered(std::uint8_t n);
// The numbers 1 to n.
std::vector<std::int32_t> oneTo(std::int32_t n);

}  // namespace classroom::testing
