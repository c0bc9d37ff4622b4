/*
 * Checks how launcher::VersionText builds the display form of a version and how it reads numbers
 * back from plain and dotted text.
 */
#include <gtest/gtest.h>

#include "launcher/VersionText.h"

namespace {

using launcher::VersionText;

TEST(VersionText, DisplayForm) {
    struct Case {
        int relative, base;
        const char* text;
    };
    // The two numbers are added: 123 over 1000 gives 1123, shown as 2.1.23, that is the thousands
    // plus one, the hundreds, and the last two digits padded with a zero.
    for (const Case& c : {Case{0, 1000, "2.0.00"}, Case{5, 1000, "2.0.05"}, Case{25, 1000, "2.0.25"},
                          Case{123, 1000, "2.1.23"}, Case{1000, 1000, "3.0.00"}, Case{10, 1000, "2.0.10"},
                          Case{0, 0, "1.0.00"}, Case{99, 1900, "2.9.99"}}) {
        EXPECT_EQ(VersionText::display(c.relative, c.base), c.text) << c.relative << " over " << c.base;
    }
}

TEST(VersionText, WholeAndLegacyNumbers) {
    EXPECT_EQ(VersionText::wholeNumber("1025"), 1025);
    EXPECT_EQ(VersionText::wholeNumber(" 1030 "), 1030);
    EXPECT_EQ(VersionText::wholeNumber(""), 0);
    EXPECT_EQ(VersionText::wholeNumber("abc"), 0);
    EXPECT_EQ(VersionText::wholeNumber("1.7.25"), 0);  // dotted counts as 0
    // A text starting with 1.7. gives its last part; another prefix, a last part that is no
    // number, or a 1.7. further in gives 0.
    EXPECT_EQ(VersionText::legacyRelative("1.7.25"), 25);
    EXPECT_EQ(VersionText::legacyRelative("1.8.3"), 0);
    EXPECT_EQ(VersionText::legacyRelative("1.7.x"), 0);
    EXPECT_EQ(VersionText::legacyRelative("2.1.7.4"), 0);
}

}  // namespace
