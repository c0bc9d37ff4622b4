/*
 * Turns flat lists of 32-bit values into blobs and back for one layout and record width. Reading
 * takes two passes: recordCount() walks the whole blob and throws on malformed input, then read()
 * goes over it again and collects the values without repeating those checks.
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
    // The count is in records, not values: six values at width 3 give 2. Without records,
    // CountedGroups still writes a 0 (four bytes), while CountedGroupsOrEmpty leaves the buffer
    // empty.
    if (counted && (records > 0 || countWhenEmpty)) writer.writeInt(static_cast<std::int32_t>(records));
    for (std::int32_t value : values) writer.writeInt(value);
    return writer.take();
}

std::vector<std::int32_t> BlobFormat::read(const platform::Bytes& blob) const {
    std::vector<std::int32_t> values;
    // Must come before any reading: besides sizing the list, this call validates the blob, which
    // lets the loops below trust each count.
    values.reserve(recordCount(blob) * width_);
    BlobReader reader(blob);
    if (layout_ == BlobLayout::RecordsOnly) {
        readValues(reader, blob.size() / 4, values);
        return values;
    }
    while (!reader.atEnd()) {
        const auto count = static_cast<std::size_t>(reader.readInt());
        readValues(reader, count * width_, values);
    }
    return values;
}

std::size_t BlobFormat::recordCount(const platform::Bytes& blob) const {
    const std::size_t recordBytes = width_ * 4;
    if (layout_ == BlobLayout::RecordsOnly) {
        // The reported position is where the incomplete record starts: at width 3, 28 bytes leave
        // 4 over, so the error names byte 24.
        if (blob.size() % recordBytes != 0) endsInsideRecord(blob, blob.size() - blob.size() % recordBytes);
        return blob.size() / recordBytes;
    }
    std::size_t records = 0;
    BlobReader reader(blob);
    while (!reader.atEnd()) {
        const std::size_t countAt = reader.position();
        const std::int32_t count = reader.readInt();
        if (count < 0)
            throw platform::Error("blob gives a negative record count (" + std::to_string(count) + ") at byte " +
                                  std::to_string(countAt));
        // Checked before reading, so that a corrupt count cannot make us allocate.
        const std::uint64_t bytes = static_cast<std::uint64_t>(count) * recordBytes;
        // Names the start of the first incomplete record. At width 3, a 24-byte blob with a count
        // of 2 needs 24 bytes after the count but has 20; one whole record fits, so the error
        // names byte 4 + 12 = 16.
        if (bytes > reader.remaining())
            endsInsideRecord(blob, reader.position() + reader.remaining() / recordBytes * recordBytes);
        records += static_cast<std::size_t>(count);
        reader.skip(static_cast<std::size_t>(bytes));
    }
    return records;
}

}  // namespace plugin_sdk
