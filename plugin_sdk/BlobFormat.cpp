/*
 * Converts between flat lists of integers and blobs in one of three layouts. Writing makes at most
 * one group, while reading a counted layout joins all groups into one list, so group boundaries
 * are lost. Errors are thrown before the list is returned, so callers never see part of a blob.
 */
#include "plugin_sdk/BlobFormat.h"

#include <string>

#include "platform/core/Error.h"
#include "plugin_sdk/BlobReader.h"
#include "plugin_sdk/BlobWriter.h"

namespace plugin_sdk {
namespace {

[[noreturn]] void endsInsideRecord(const platform::Bytes& blob, std::size_t position) {
    throw platform::Error("blob of " + std::to_string(blob.size()) + " bytes ends inside a record at byte " +
                          std::to_string(position));
}

// Appends, so the values of successive groups follow each other in one list.
void readValues(BlobReader& reader, std::size_t count, std::vector<std::int32_t>& into) {
    for (std::size_t i = 0; i < count; ++i) into.push_back(reader.readInt());
}

}  // namespace

BlobFormat::BlobFormat(BlobLayout layout, std::size_t valuesPerRecord) : layout_(layout), width_(valuesPerRecord) {
    if (width_ == 0) throw platform::Error("a blob record needs at least one value");
}

platform::Bytes BlobFormat::write(const std::vector<std::int32_t>& values) const {
    const std::size_t records = values.size() / width_;
    BlobWriter writer;
    const bool counted = layout_ != BlobLayout::RecordsOnly;
    const bool countWhenEmpty = layout_ == BlobLayout::CountedGroups;
    // With width 2, six values give the count 3 and 28 bytes in all. Without records only
    // CountedGroups writes a count.
    if (counted && (records > 0 || countWhenEmpty)) writer.writeInt(static_cast<std::int32_t>(records));
    for (std::int32_t value : values) writer.writeInt(value);
    return writer.take();
}

std::vector<std::int32_t> BlobFormat::read(const platform::Bytes& blob) const {
    const std::size_t recordBytes = width_ * 4;
    std::vector<std::int32_t> values;
    BlobReader reader(blob);
    if (layout_ == BlobLayout::RecordsOnly) {
        // The position reported is where the incomplete record starts: width 3 means 12-byte
        // records, so a blob of 28 bytes fails at byte 24.
        if (blob.size() % recordBytes != 0) endsInsideRecord(blob, blob.size() - blob.size() % recordBytes);
        readValues(reader, blob.size() / 4, values);
        return values;
    }
    // An empty blob skips the loop and a count of 0 adds nothing, so both forms of nothing pending
    // read as an empty list.
    while (!reader.atEnd()) {
        const std::size_t countAt = reader.position();
        const std::int32_t count = reader.readInt();
        if (count < 0)
            throw platform::Error("blob gives a negative record count (" + std::to_string(count) + ") at byte " +
                                  std::to_string(countAt));
        // Checked before reading, so that a corrupt count cannot make us allocate.
        if (static_cast<std::uint64_t>(count) * recordBytes > reader.remaining())
            endsInsideRecord(blob, reader.position() + reader.remaining() / recordBytes * recordBytes);
        readValues(reader, static_cast<std::size_t>(count) * width_, values);
    }
    return values;
}

}  // namespace plugin_sdk
