/*
 * Pins down the text helpers of StringUtil, above all their edge cases: missing search texts,
 * empty input, padding that does not fit and characters outside ASCII. Simple string results go
 * through a small table of named cases, while booleans, numbers and lists are compared directly.
 * The helpers are static and the tests share no state, so they can run in any order.
 */
#include "toolkit/util/StringUtil.h"

#include <gtest/gtest.h>

namespace halvern::util {
namespace {

using platform::Value;
using S = StringUtil;

struct TextCase {
    const char* name;
    std::string actual;
    std::string expected;
};

// The calls under test run while the list is being built, before the first comparison. A wrong
// result therefore does not hide later ones, but an exception in one call skips the whole table.
void expectAll(std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// A search text that is missing gives an empty string, not the input. between() looks for the end
// mark only after the start mark, so "]x[" has no match.
TEST(StringUtilTest, SearchesAndCuts) {
    expectAll({
        {"afterFirst", S::afterFirst("a.b.c", "."), "b.c"},
        {"afterFirst missing", S::afterFirst("abc", "x"), ""},
        {"afterLast", S::afterLast("a.b.c", "."), "c"},
        {"beforeFirst", S::beforeFirst("a.b.c", "."), "a"},
        {"beforeFirst missing", S::beforeFirst("abc", "x"), ""},
        {"beforeLast", S::beforeLast("a.b.c", "."), "a.b"},
        {"between", S::between("x[one]y[two]", "[", "]"), "one"},
        {"between missing end", S::between("x[one", "[", "]"), ""},
        {"between end before start only", S::between("]x[", "[", "]"), ""},
    });
    EXPECT_TRUE(S::beginsWith("halvern", "hal"));
    EXPECT_FALSE(S::beginsWith("halvern", "vern"));
    EXPECT_TRUE(S::contains("a|b", "|"));
    EXPECT_FALSE(S::contains("", "a"));
}

// The number of parts is the number of separators plus one, so an empty text gives one empty part
// and ",a," gives three.
TEST(StringUtilTest, SplitsAtASeparatorKeepingEmptyParts) {
    using Parts = std::vector<std::string>;
    EXPECT_EQ(S::splitAt("", ','), Parts{""});
    EXPECT_EQ(S::splitAt("a", ','), Parts{"a"});
    EXPECT_EQ(S::splitAt("a,,b", ','), (Parts{"a", "", "b"}));
    EXPECT_EQ(S::splitAt(",a,", ','), (Parts{"", "a", ""}));
}

// The second argument is a pattern that must match at the very end of the text. A literal dot
// would need escaping, and a malformed pattern gives false instead of an exception.
TEST(StringUtilTest, EndsWithTakesAPattern) {
    EXPECT_TRUE(S::endsWith("file.png", ".png"));
    EXPECT_TRUE(S::endsWith("filexpng", ".png"));  // "." is any character
    EXPECT_TRUE(S::endsWith("中文字", "文."));      // one character, not one byte
    EXPECT_FALSE(S::endsWith("file.png.bak", "png"));
    EXPECT_FALSE(S::endsWith("abc", "("));  // not a pattern
}

// The search text is taken literally here, unlike in endsWith. An empty one counts as 0, and the
// optional third argument switches case sensitivity off.
TEST(StringUtilTest, CountsPlainOccurrences) {
    EXPECT_EQ(S::countOf("a|b|c", "|"), 2u);
    EXPECT_EQ(S::countOf("a.b.c", "."), 2u);
    EXPECT_EQ(S::countOf("aaaa", "aa"), 2u);  // not overlapping
    EXPECT_EQ(S::countOf("Abc abc ABC", "abc"), 1u);
    EXPECT_EQ(S::countOf("Abc abc ABC", "abc", false), 3u);
    EXPECT_EQ(S::countOf("abc", "x"), 0u);
    EXPECT_EQ(S::countOf("abc", ""), 0u);
}

// ljust uses only the first character of its filler, so "*-" pads with stars. padLeft puts the
// whole pad in front until the length is reached: "7" becomes "ab7" with 3 characters, still below
// 4, and then "abab7" with 5. With an odd gap center puts the extra character on the right.
TEST(StringUtilTest, Justifies) {
    expectAll({
        {"ljust", S::ljust("ab", 5, "*-"), "ab***"},
        {"ljust long enough", S::ljust("abcdef", 3), "abcdef"},
        {"rjust", S::rjust("ab", 4), "  ab"},
        {"rjust counts code units", S::rjust("中", 3, "0"), "00中"},
        {"center odd", S::center("a", 4, "*"), "*a**"},
        {"center even", S::center("ab", 6, "*"), "**ab**"},
        {"center long enough", S::center("abc", 2), "abc"},
        {"padLeft", S::padLeft("7", "0", 3), "007"},
        {"padLeft overshoots", S::padLeft("7", "ab", 4), "abab7"},
        {"padLeft empty pad", S::padLeft("7", "", 4), "7"},
        {"padRight", S::padRight("7", "-", 3), "7--"},
        {"repeat", S::repeat("ab", 3), "ababab"},
        {"repeat none", S::repeat("ab", 0), ""},
    });
}

// White space here includes the ideographic and the no-break space. A text of nothing but white
// space has no text but is not empty, so hasText and isEmpty are not opposites.
TEST(StringUtilTest, HandlesWhiteSpace) {
    expectAll({
        {"trim", S::trim(" \t a b \n\r"), "a b"},
        {"trim unicode spaces", S::trim("\u3000x\u00a0"), "x"},
        {"trimLeft", S::trimLeft("  a "), "a "},
        {"trimRight", S::trimRight("  a \v\f"), "  a"},
        {"removeExtraWhitespace", S::removeExtraWhitespace("  a \t\n b   c "), "a b c"},
    });
    EXPECT_TRUE(S::hasText(" x "));
    EXPECT_FALSE(S::hasText(" \t\n"));
    EXPECT_TRUE(S::isEmpty(""));
    EXPECT_FALSE(S::isEmpty(" "));
}

// capitalize drops leading spaces but keeps double spaces between words. properCase raises only
// the first lone "i", so the second one stays small. swapCase changes just the first letter it
// meets and skips the dashes before it.
TEST(StringUtilTest, ChangesCase) {
    expectAll({
        {"capitalize", S::capitalize("  hello big world"), "Hello big world"},
        {"capitalize every word", S::capitalize("hello big  world", true), "Hello Big  World"},
        {"capitalize non-word first", S::capitalize("-hello"), "-hello"},
        {"capitalize flag takes any first", S::capitalize("élan vital", true), "Élan Vital"},
        {"properCase", S::properCase("WHAT i THINK i SAY"), "What I think i say"},
        {"properCase i inside words", S::properCase("it is"), "It is"},
        {"swapCase first only", S::swapCase("--abc Def"), "--Abc Def"},
        {"swapCase upper", S::swapCase("ABC"), "aBC"},
    });
}

// truncate counts the three dots of its suffix in the length. For 14 it keeps 11 characters,
// "Hello wonde", and goes back to the last space, which leaves "Hello...". Length 0 stands for the
// text's own length, here 11, so 8 characters remain before the cut goes back to the space.
TEST(StringUtilTest, Transforms) {
    expectAll({
        {"reverse", S::reverse("abc"), "cba"},
        {"reverse keeps pairs", S::reverse("a😀b"), "b😀a"},
        {"reverseWords", S::reverseWords("one two  three"), "threetwoone"},
        {"stripTags", S::stripTags("<b>bold</B> <a\nhref='x'>link</a> <> 1 < 2"), "bold link <> 1 < 2"},
        {"quote", S::quote("a\\b\r\n\"c\""), "\"a\\\\b\\r\\n\\\"c\\\"\""},
        {"remove", S::remove("a-b-c", "-"), "abc"},
        {"remove ignoring case", S::remove("xAyaz", "a", false), "xyz"},
        {"truncate at a space", S::truncate("Hello World", 8), "Hello..."},
        {"truncate inside a word", S::truncate("Hello wonderful world", 14), "Hello..."},
        {"truncate short enough", S::truncate("Hello", 8), "Hello"},
        {"truncate suffix longer than length", S::truncate("Hello World", 2), "Hello World"},
        {"truncate length 0 is the length", S::truncate("Hello World", 0), "Hello..."},
    });
}

// Without a delimiter, or with a length of 0, the result is an empty list and not the text itself.
// Pieces cut at a delimiter keep it, as "ab." and "cd." show.
TEST(StringUtilTest, BlocksAtDelimiters) {
    EXPECT_EQ(S::block("no delimiter", 5), std::vector<std::string>{});
    // A piece without the delimiter is truncated to its own length, which cuts nothing when
    // it is not longer than the suffix, and leaves an empty remainder.
    EXPECT_EQ(S::block("ab.cd.ef", 4), (std::vector<std::string>{"ab.", "cd.", "ef", ""}));
    EXPECT_EQ(S::block("abcdefgh.ij", 4), (std::vector<std::string>{"...", "", "...", "", ".", "ij", ""}));
    EXPECT_EQ(S::block("ab.cd", 0), std::vector<std::string>{});
}

// Distance counts characters, not bytes, so dropping one Chinese character costs 1. Similarity is
// 1 minus the distance over the length, here 1 - 1/4 = 0.75, and two empty texts count as equal.
TEST(StringUtilTest, ComparesByEditDistance) {
    EXPECT_EQ(S::editDistance("kitten", "sitting"), 3u);
    EXPECT_EQ(S::editDistance("", "abc"), 3u);
    EXPECT_EQ(S::editDistance("中文", "中"), 1u);
    EXPECT_DOUBLE_EQ(S::similarity("", ""), 1.0);
    EXPECT_DOUBLE_EQ(S::similarity("abcd", "abcf"), 0.75);
}

// An index beyond the arguments leaves "{}", but with no arguments at all the template stays as it
// is. Inserted values are not searched again, so a value containing "{0}" cannot expand itself.
TEST(StringUtilTest, FillsTemplates) {
    platform::ValueMap record{{"name", Value("Ann")}, {"n", Value(3)}};
    expectAll({
        {"supplant record", S::supplant("{name} has {n}, {name}!", record), "Ann has 3, Ann!"},
        {"supplant positional", S::supplant("{0}{1}{0}", platform::ValueList{Value("a"), Value("b")}), "aba"},
        {"replaceValueByIndex", S::replaceValueByIndex("{0}:{1}:{2}", {Value("a"), Value("b")}), "a:b:{}"},
        {"replaceValueByIndex no args", S::replaceValueByIndex("{0}", {}), "{0}"},
        {"replaceValueByIndex self", S::replaceValueByIndex("{0}", {Value("<{0}>")}), "<{0}>"},
        {"replaceValueByIndex not digits", S::replaceValueByIndex("{a}{}{0", {Value("x")}), "{a}{}{0"},
    });
}

// Three input bytes give four output characters, and "=" fills up a last group of one or two
// bytes.
TEST(StringUtilTest, EncodesBase64FromLowBytes) {
    expectAll({
        {"one", S::base64Encode("a"), "YQ=="},
        {"two", S::base64Encode("ab"), "YWI="},
        {"three", S::base64Encode("abc"), "YWJj"},
        {"four", S::base64Encode("abcd"), "YWJjZA=="},
        {"low byte of each unit", S::base64Encode("\u0141"), "QQ=="},  // U+0141 -> 0x41
    });
}

// A number may start with its decimal point but not end with it. Underscores and digits belong to
// words, so "two_2" counts as one.
TEST(StringUtilTest, RecognisesNumbersAndWords) {
    for (const char* yes : {"1", "-1.5", "+.5", "3e10", "2.5E-3"}) EXPECT_TRUE(S::isNumeric(yes)) << yes;
    for (const char* no : {"", "1.", "abc", "1e", "--1", "1 "}) EXPECT_FALSE(S::isNumeric(no)) << no;
    EXPECT_EQ(S::wordCount("one, two_2 three!"), 3u);
    EXPECT_EQ(S::wordCount(" ... "), 0u);
}

// Each folder left over in the first path becomes one "..": after the shared a/b only c remains,
// which gives "../d/e". With nothing shared the target comes back unchanged.
TEST(StringUtilTest, MakesRelativePaths) {
    expectAll({
        {"shared two", S::relativePath("a/b/c", "a/b/d/e"), "../d/e"},
        {"ignores case and trailing slash", S::relativePath("A/b/", "a/B/x"), "./x"},
        {"nothing shared", S::relativePath("x/y", "a/b"), "a/b"},
        {"other delimiter", S::relativePath("a\\b\\c\\d", "a\\b\\e", "\\"), "..\\..\\e"},
    });
}

TEST(StringUtilTest, OtherHelpers) {
    EXPECT_TRUE(S::converBoolean(Value("TRUE")));
    // Only the text "true" counts, in whatever case, so other affirmative words are false.
    EXPECT_FALSE(S::converBoolean(Value("yes")));
    EXPECT_FALSE(S::converBoolean(Value()));
    EXPECT_EQ(S::dictionaryKeyToString({{"a", Value(1)}, {"b", Value(2)}}), "a,b");
    EXPECT_TRUE(S::trimHtmlText(Value("<b>x</b>")).isNull());
    EXPECT_GT(std::stoll(S::getTimeTick()), 1600000000000LL);
}

}  // namespace
}  // namespace halvern::util
