/*
 * Pins down the big-endian 32-bit encoding of plug-in blobs, from the conversion of a single
 * number up to whole record lists. A double is cut to an integer on its way into BlobWriter, and
 * BlobReader takes the bytes back four at a time; BlobFormat adds the layout on top, with or
 * without record counts. Broken input has to end in a platform::Error, and the offsets in its
 * message are part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Error.h"
#include "plugin_sdk/BlobFormat.h"
#include "plugin_sdk/BlobReader.h"
#include "plugin_sdk/BlobWriter.h"
#include "plugin_sdk/Int32.h"

namespace plugin_sdk {
namespace {

using platform::Bytes;

// The fraction is dropped first and the rest is taken modulo 2^32 into the signed range:
// 4294967297 is 2^32 + 1 and gives 1, -4294967298.5 becomes -(2^32 + 2) and gives -2. NaN and
// infinity have no such remainder and give 0.
TEST(Int32Test, TruncatesTowardZeroAndWrapsLikeARegister) {
    const struct {
        double number;
        std::int32_t expected;
    } cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {-0.5, 0},
        {2147483647.7, 2147483647},
        {-2147483648.9, -2147483648},  // truncated first, so still in range
        {2147483648.0, -2147483648},
        {4294967297.0, 1},
        {-4294967298.5, -2},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(toInt32(c.number), c.expected) << c.number;
}

TEST(BlobWriterTest, WritesBigEndianAndReadsBack) {
    BlobWriter writer;
    writer.writeInt(0x01020304);
    writer.writeInt(-2);
    // The fraction is dropped, so -18 is stored, whose last byte is 0xEE (256 - 18 = 238).
    writer.writeNumber(-18.43);
    const Bytes blob = writer.take();
    EXPECT_EQ(blob, (Bytes{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xEE}));
    // take() hands the bytes over and leaves the writer empty.
    EXPECT_EQ(writer.size(), 0u);

    BlobReader reader(blob);
    EXPECT_EQ(reader.readInt(), 0x01020304);
    EXPECT_EQ(reader.readInt(), -2);
    EXPECT_EQ(reader.readInt(), -18);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_THROW(reader.readInt(), platform::Error);
}

TEST(BlobReaderTest, AValueCutShortIsAnError) {
    const Bytes blob{0, 0, 0, 5, 0, 0};
    BlobReader reader(blob);
    EXPECT_EQ(reader.readInt(), 5);
    try {
        // Four of the six bytes are used, so only two remain for a value that needs four.
        reader.readInt();
        FAIL() << "read past the end";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "blob of 6 bytes ends inside a value at byte 4");
    }
    EXPECT_EQ(reader.position(), 4u);  // a failed read takes nothing
}

TEST(BlobFormatTest, NothingPendingTakesTheLayoutsEmptyForm) {
    EXPECT_EQ(BlobFormat(BlobLayout::RecordsOnly, 1).write({}), Bytes{});
    // Of the three layouts only this one writes a zero count when there are no records.
    EXPECT_EQ(BlobFormat(BlobLayout::CountedGroups, 6).write({}), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(BlobFormat(BlobLayout::CountedGroupsOrEmpty, 6).write({}), Bytes{});
}

TEST(BlobFormatTest, CountedLayoutsWriteTheCountFirst) {
    // Four values at width 2 make two records, and the count is of records, not values. 300 is
    // 0x012C, hence the bytes 1, 0x2C.
    const Bytes blob = BlobFormat(BlobLayout::CountedGroupsOrEmpty, 2).write({7, -1, 300, 4});
    EXPECT_EQ(blob, (Bytes{0, 0, 0, 2, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0x2C, 0, 0, 0, 4}));
    // A blob with records written by one counted layout can be read by the other.
    EXPECT_EQ(BlobFormat(BlobLayout::CountedGroups, 2).read(blob), (std::vector<std::int32_t>{7, -1, 300, 4}));
}

TEST(BlobFormatTest, ReadsGroupsOneAfterAnother) {
    BlobWriter writer;
    writer.writeInt(1);
    writer.writeInt(10);
    writer.writeInt(0);  // an empty group in between is allowed
    writer.writeInt(2);
    writer.writeInt(20);
    writer.writeInt(30);
    // The counts 1, 0 and 2 steer the reading and do not appear in the result.
    EXPECT_EQ(BlobFormat(BlobLayout::CountedGroups, 1).read(writer.take()),
              (std::vector<std::int32_t>{10, 20, 30}));
}

// Each blob ends inside a count, a value or a record, or gives a count no blob can hold.
TEST(BlobFormatTest, MalformedBlobsFailWhole) {
    // The offset in a record error is where the unfinished record starts, not where the bytes run
    // out. For the second group, 8 bytes of the first group and 4 of the count put value 6 at byte
    // 12 and the missing record at byte 16.
    const struct {
        const char* what;
        BlobLayout layout;
        std::size_t width;
        Bytes blob;
        const char* message;
    } cases[] = {
        {"record cut short", BlobLayout::CountedGroups, 2, {0, 0, 0, 1, 0, 0, 0, 5}, "ends inside a record at byte 4"},
        {"second group cut short", BlobLayout::CountedGroups, 1, {0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 6},
         "ends inside a record at byte 16"},
        {"count cut short", BlobLayout::CountedGroups, 1, {0, 0, 0, 1, 0, 0, 0, 5, 0, 0}, "ends inside a value at byte 8"},
        {"value cut short", BlobLayout::CountedGroupsOrEmpty, 1, {0, 0, 0, 1, 0, 0, 5}, "ends inside a record at byte 4"},
        {"huge count", BlobLayout::CountedGroups, 6, {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}, "ends inside a record"},
        {"negative count", BlobLayout::CountedGroups, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}, "negative record count"},
        {"plain records cut short", BlobLayout::RecordsOnly, 1, {0, 0, 0, 100, 0, 0, 0}, "ends inside a record at byte 4"},
        {"plain wide record cut short", BlobLayout::RecordsOnly, 2, {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3},
         "ends inside a record at byte 8"},
    };
    for (const auto& c : cases) {
        try {
            BlobFormat(c.layout, c.width).read(c.blob);
            // Non-fatal, so that the remaining rows still run.
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const platform::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace plugin_sdk
