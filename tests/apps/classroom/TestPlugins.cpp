/*
 * Test plug-ins that turn numbers into blobs and back, so that a test can follow which records
 * came through a link. NumberPlugin gathers recorded numbers until getData() empties them into one
 * blob, and update() appends a blob's numbers to what was received.
 */
#include "TestPlugins.h"

#include "platform/core/Error.h"
#include "plugin_sdk/BlobFormat.h"

namespace classroom::testing {

namespace {

const plugin_sdk::BlobFormat& numbers() {
    static const plugin_sdk::BlobFormat format(plugin_sdk::BlobLayout::RecordsOnly, 1);
    return format;
}

}  // namespace

std::optional<platform::Bytes> ScriptedPlugin::getData() {
    if (queued_.empty()) return std::nullopt;
    auto blob = std::move(queued_.front());
    queued_.pop_front();
    return blob;
}

void NumberPlugin::record(std::int32_t n) {
    pending_.push_back(n);
    shown = n;
}

std::optional<platform::Bytes> NumberPlugin::getData() {
    // With nothing pending this still returns a blob, one of no records, unlike ScriptedPlugin,
    // which returns nullopt.
    auto blob = numbers().write(pending_);
    pending_.clear();
    return blob;
}

void NumberPlugin::update(const platform::Bytes& blob) {
    const auto values = numbers().read(blob);
    ++updates;
    received.insert(received.end(), values.begin(), values.end());
    // A blob without records counts as an update but leaves the number shown.
    if (!values.empty()) shown = values.back();
}

std::size_t NumberPlugin::recordCount(const platform::Bytes& blob) const { return numbers().recordCount(blob); }

platform::Bytes NumberPlugin::snapshot() const {
    return numbers().write(shown ? std::vector<std::int32_t>{*shown} : std::vector<std::int32_t>{});
}

platform::Bytes numbered(std::uint8_t n) { return {0, 0, 0, n}; }

std::vector<std::int32_t> oneTo(std::int32_t n) {
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 1; i <= n; ++i) numbers.push_back(i);
    return numbers;
}

}  // namespace classroom::testing
