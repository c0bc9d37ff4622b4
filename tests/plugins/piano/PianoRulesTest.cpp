/*
 * Checks the piano's arithmetic without a stage, mostly as tables of inputs and expected values.
 * The pieces feed one another: a window's position snaps to the first key code of an octave, its
 * width gives a key count, and the layout turns count and start into placed keys. The sizing then
 * places the parts for the octaves shown, and the message parser turns key link text into the key
 * numbers used in records. Codes count from 0 and key numbers from 1.
 */
#include <gtest/gtest.h>

#include "plugins/piano/KeyLayout.h"
#include "plugins/piano/KeyLinkMessage.h"
#include "plugins/piano/PianoSizing.h"
#include "plugins/piano/RangeRules.h"

namespace plugins::piano {
namespace {

namespace rules = range_rules;

TEST(KeyLayoutTest, SeventeenKeysFromTheFirstCBuildTwoWholeOctaves) {
    // The count is rounded up to whole octaves, 17 to 24, giving codes 3 to 26. Of these 14 are
    // white and stand 63 apart, so the last is at 13 * 63 = 819. Black keys take no step of their
    // own: code 4 lies at 39.69, between the first two white keys' positions.
    const auto keys = layOutKeys(17, 3);
    ASSERT_EQ(keys.size(), 24u);
    EXPECT_EQ(keys.front().code, 3u);
    EXPECT_EQ(keys.back().code, 26u);
    double whiteX = 0;
    for (const KeyPlacement& key : keys) {
        if (!isWhite(key.picture)) continue;
        EXPECT_DOUBLE_EQ(key.x, whiteX) << key.code;
        whiteX += 63;
    }
    EXPECT_DOUBLE_EQ(whiteX - 63, 819);
    EXPECT_EQ(keys[1].picture, KeyPicture::b);
    EXPECT_NEAR(keys[1].x, 39.69, 1e-9);  // code 4
    EXPECT_EQ(keys[0].picture, KeyPicture::w1);
    EXPECT_EQ(keys[2].picture, KeyPicture::w2);
    EXPECT_EQ(keys[4].picture, KeyPicture::w3);
}

TEST(KeyLayoutTest, TheWholeKeyboard) {
    const auto keys = layOutKeys(88, 0);
    ASSERT_EQ(keys.size(), 88u);
    // The picture depends on the neighbours: w1 has a black key only after it, w3 only before it,
    // w2 on both sides and w0 on neither. The last key is a w0, the 52nd white one, at 51 * 63 =
    // 3213.
    EXPECT_EQ(keys[0].picture, KeyPicture::w1);
    EXPECT_EQ(keys[1].picture, KeyPicture::b);
    EXPECT_EQ(keys[2].picture, KeyPicture::w3);
    EXPECT_EQ(keys[87].picture, KeyPicture::w0);
    EXPECT_DOUBLE_EQ(keys[87].x, 3213);
    int white = 0;
    for (const KeyPlacement& key : keys) white += isWhite(key.picture) ? 1 : 0;
    EXPECT_EQ(white, 52);
}

TEST(KeyLayoutTest, KeyCountsPerWindowWidthAndStart) {
    struct Row {
        double width;
        std::uint32_t length;
        std::size_t built[7];
    };
    const Row rows[] = {
        {132, 23, {24, 24, 24, 24, 24, 24, 13}}, {198, 34, {36, 36, 36, 36, 36, 25, 13}},
        {264, 46, {48, 48, 48, 48, 37, 25, 13}}, {330, 58, {60, 60, 60, 49, 37, 25, 13}},
        {396, 69, {72, 72, 61, 49, 37, 25, 13}}, {462, 81, {84, 73, 61, 49, 37, 25, 13}},
    };
    // The first key of each octave, 12 codes apart. Rounding up to octaves stops at the end of the
    // 88 keys: 81 keys become 84 from code 3, but only 88 - 15 = 73 are left from code 15.
    const std::uint32_t starts[7] = {3, 15, 27, 39, 51, 63, 75};
    for (const Row& row : rows) {
        EXPECT_EQ(rules::keyCount(row.width), row.length) << row.width;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(layOutKeys(row.length, starts[i]).size(), row.built[i]) << row.width << " from " << starts[i];
    }
}

TEST(RangeRulesTest, ReleaseAndApplySnapToAnOctavesC) {
    struct Case {
        double x;
        std::optional<rules::Snap> release, apply;
    };
    // The two modes differ only at exactly 0: a release moves the window to 19, while applying a
    // received position leaves it at 0. Both start at code 3. Positions outside the table, such as
    // -1 and 482, give no snap at all.
    const Case cases[] = {
        {0, rules::Snap{19, 3}, rules::Snap{0, 3}},
        {0.5, rules::Snap{19, 3}, rules::Snap{19, 3}},
        {84.5, rules::Snap{19, 3}, rules::Snap{19, 3}},
        {100, rules::Snap{85, 15}, rules::Snap{85, 15}},
        {152, rules::Snap{152, 27}, rules::Snap{152, 27}},
        {217.5, rules::Snap{152, 27}, rules::Snap{152, 27}},  // rows overlap: the first wins
        {218, rules::Snap{218, 39}, rules::Snap{218, 39}},
        {300, rules::Snap{284, 51}, rules::Snap{284, 51}},
        {415.5, rules::Snap{350, 63}, rules::Snap{350, 63}},
        {481, rules::Snap{416, 75}, rules::Snap{416, 75}},
        {482, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto release = rules::snap(c.x, false);
        const auto apply = rules::snap(c.x, true);
        ASSERT_EQ(release.has_value(), c.release.has_value()) << c.x;
        ASSERT_EQ(apply.has_value(), c.apply.has_value()) << c.x;
        if (release) {
            EXPECT_EQ(std::pair(release->x, release->firstCode), std::pair(c.release->x, c.release->firstCode)) << c.x;
        }
        if (apply) {
            EXPECT_EQ(std::pair(apply->x, apply->firstCode), std::pair(c.apply->x, c.apply->firstCode)) << c.x;
        }
    }
}

TEST(RangeRulesTest, WidenAndNarrowByAnOctaveWithinLimits) {
    // An octave is 66 wide: 132 + 66 = 198. When position plus width is above 416, the width is
    // first cut to fit, so 19 and 462 give 397 + 66 = 463. Narrowing never goes below 132, so 150
    // - 66 = 84 is raised to it.
    EXPECT_EQ(rules::widened(0, 132), 198);
    EXPECT_EQ(rules::widened(19, 396), 462);  // 415 is not above 416
    EXPECT_EQ(rules::widened(19, 462), 463);  // cut to 416 - 19, then one octave
    EXPECT_EQ(rules::narrowed(198), 132);
    EXPECT_EQ(rules::narrowed(132), 132);
    EXPECT_EQ(rules::narrowed(150), 132);
}

TEST(PianoSizingTest, PlacesThePartsForTheOctavesShown) {
    struct Row {
        double octaves, width, closeX, panelX;
    };
    // From three octaves on, each further one adds 441 to the width and 220.5 to the panel's
    // position, with the close button 35 from the right edge. Two octaves have values of their
    // own: the button is 34 from the edge and the panel at 5.
    const Row rows[] = {{2, 894, 860, 5}, {3, 1335, 1300, 334}, {4, 1776, 1741, 554.5}, {7, 3099, 3064, 1216}};
    for (const Row& row : rows) {
        const PianoSizing sizing = PianoSizing::forOctaves(row.octaves);
        EXPECT_DOUBLE_EQ(sizing.width, row.width) << row.octaves;
        EXPECT_DOUBLE_EQ(sizing.closeButtonX, row.closeX) << row.octaves;
        EXPECT_DOUBLE_EQ(sizing.panelX, row.panelX) << row.octaves;
        EXPECT_EQ(sizing.movesStrip, row.octaves > 2);
        if (sizing.movesStrip) {
            // The strip is placed relative to the panel, so subtracting the panel's position keeps
            // its left edge at 5 in the piano, however far the panel has moved.
            EXPECT_DOUBLE_EQ(sizing.stripX, 5 - row.panelX);
        }
    }
}

TEST(KeyLinkMessageTest, ReadsPressesAndReleasesOfKeysOnTheKeyboard) {
    struct Case {
        const char* text;
        std::optional<std::pair<bool, int>> key;
    };
    // Notes 44 to 131 map to keys 1 to 88, and the notes just outside, 43 and 132, are refused.
    // The velocity may be missing, as in "144,83", but not the note, and text that is not a number
    // gives no message.
    const Case cases[] = {
        {"144,60,100", std::pair(true, 17)}, {"128,60,0", std::pair(false, 17)}, {"144,83", std::pair(true, 40)},
        {"144,44,1", std::pair(true, 1)},    {"144,131,1", std::pair(true, 88)}, {"144,43,1", std::nullopt},
        {"144,132,1", std::nullopt},         {"176,60,1", std::nullopt},         {"144", std::nullopt},
        {"abc,60", std::nullopt},            {"144,x", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto message = KeyLinkMessage::parse(c.text);
        ASSERT_EQ(message.has_value(), c.key.has_value()) << c.text;
        if (message) {
            EXPECT_EQ(std::pair(message->press, message->keyNumber), *c.key) << c.text;
        }
    }
}

}  // namespace
}  // namespace plugins::piano
