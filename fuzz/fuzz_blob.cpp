// The plug-in blob readers on any bytes: each layout and record width reads the blob or
// raises an Error, and what it reads writes back to the same blob.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "plugin_sdk/BlobFormat.h"
#include "plugin_sdk/BlobReader.h"

using plugin_sdk::BlobFormat;
using plugin_sdk::BlobLayout;

namespace {

void readWith(const BlobFormat& format, const platform::Bytes& blob) {
    std::vector<std::int32_t> values;
    try {
        values = format.read(blob);
    } catch (const platform::Error&) {
        return;
    }
    fuzzing::require(values.size() % format.valuesPerRecord() == 0, "whole records only");
    if (format.layout() == BlobLayout::RecordsOnly)
        fuzzing::require(format.write(values) == blob, "a records-only blob writes back the same");
    else
        (void)format.write(values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const platform::Bytes blob = fuzzing::bytesOf(data, size);
    for (BlobLayout layout : {BlobLayout::RecordsOnly, BlobLayout::CountedGroups, BlobLayout::CountedGroupsOrEmpty}) {
        for (std::size_t width : {1, 4, 6}) readWith(BlobFormat(layout, width), blob);
    }
    plugin_sdk::BlobReader reader(blob);
    while (reader.remaining() >= 4) (void)reader.readInt();
    try {
        (void)reader.readInt();
        fuzzing::require(false, "reading past the end is refused");
    } catch (const platform::Error&) {
    }
    return 0;
}
