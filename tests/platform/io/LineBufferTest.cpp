/*
 * Feeds LineBuffer text in pieces that break at awkward places, and checks the finished lines from
 * add(), the unfinished rest it keeps and what finish() hands over.
 */
#include <gtest/gtest.h>

#include "platform/io/LineBuffer.h"

namespace platform {
namespace {

using Lines = std::vector<std::string>;

// Puts the cut mark into the text, so one comparison covers both.
Lines texts(const std::vector<LineBuffer::Line>& lines) {
    Lines out;
    for (const auto& line : lines) out.push_back(line.cut ? "cut:" + line.text : line.text);
    return out;
}

TEST(LineBufferTest, KeepsALineThatAPieceEndsInsideForTheNextPiece) {
    LineBuffer lines(16);
    EXPECT_EQ(texts(lines.add("144,60,100\n128,6")), Lines{"144,60,100"});
    EXPECT_EQ(lines.partial(), "128,6");
    // The carriage return is dropped and the empty line is kept.
    EXPECT_EQ(texts(lines.add("0,0\r\n\n144,")), (Lines{"128,60,0", ""}));
    EXPECT_EQ(texts(lines.add("83\n")), Lines{"144,83"});
    EXPECT_EQ(texts(lines.add("")), Lines{});
    EXPECT_EQ(texts(lines.add("last")), Lines{});
    EXPECT_EQ(lines.finish()->text, "last");
    EXPECT_FALSE(lines.finish());
}

TEST(LineBufferTest, ALongLineKeepsItsStartAndIsMarkedCutHoweverItArrives) {
    LineBuffer lines(8);
    EXPECT_EQ(texts(lines.add("12345678\n")), Lines{"12345678"});  // exactly the limit
    EXPECT_EQ(texts(lines.add("1234")), Lines{});
    EXPECT_EQ(texts(lines.add(std::string(1 << 20, '5'))), Lines{});
    EXPECT_EQ(lines.partial().size(), 8u) << "a line without an end holds no more than the limit";
    // The line keeps its first 8 characters, 1234 and four fives; the rest is discarded up to the
    // line end, and the next line starts unmarked.
    EXPECT_EQ(texts(lines.add("5\n144,60\n")), (Lines{"cut:12345555", "144,60"}));
    EXPECT_EQ(texts(lines.add(std::string(9, 'x'))), Lines{});
    EXPECT_EQ(lines.finish()->cut, true);
}

}  // namespace
}  // namespace platform
