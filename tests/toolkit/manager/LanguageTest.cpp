/*
 * Tests how language text is parsed into a table of IDs and texts, and how translations are then
 * looked up and filled in. The parsing tests feed lines to a LanguageAnalyzer and compare its
 * table. The lookup tests hand the fixture's analyzer to LanguageManager::setup() and ask the
 * manager by ID. The manager's state is static, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include "toolkit/analyzer/LanguageAnalyzer.h"
#include "toolkit/manager/LanguageManager.h"

namespace halvern::manager {
namespace {

using analyzer::LanguageAnalyzer;
using platform::Value;
using platform::ValueList;

class LanguageTest : public ::testing::Test {
protected:
    // Runs before analyzer_ is destroyed, so the manager is cleared while the analyzer it was set
    // up with still exists.
    void TearDown() override { LanguageManager::clear(); }

    const LanguageAnalyzer::Table& parse(const std::string& text) {
        analyzer_.analyze(Value(text));
        return *analyzer_.languages();
    }
    LanguageAnalyzer analyzer_;
};

struct LineCase {
    const char* name;
    const char* line;
    const char* id;    // nullptr: no entry
    const char* text;
};

TEST_F(LanguageTest, ReadsEachLineForm) {
    // A double backslash in these literals puts a backslash and a letter in the input, while a
    // single one in the expected text is a real control character. In the tail case the escape
    // becomes a line break first and is then trimmed with the end of the text.
    const LineCase cases[] = {
        {"plain", "hello:Hello", "hello", "Hello"},
        {"comment after the text", "bye:Good bye   ## said at the end", "bye", "Good bye"},
        {"leading space of the ID stays", " spaced:text", " spaced", "text"},
        {"leading space of the text stays", "lead:  text \t", "lead", "  text"},
        {"only the first colon splits", "time:12:30", "time", "12:30"},
        {"the first escapes only", "two:a\\nb\\nc", "two", "a\nb\\nc"},
        {"carriage return escape", "cr:a\\rb\\rc", "cr", "a\rb\\rc"},
        {"a break made at the end goes", "tail:text\\n", "tail", "text"},
        {"empty text", "empty:", "empty", ""},
        {"comment line", "#note:not an entry", nullptr, nullptr},
        {"no colon", "just words", nullptr, nullptr},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh analyzer for each case keeps entries of earlier lines out of the empty() check.
        LanguageAnalyzer analyzer;
        analyzer.analyze(Value(std::string(c.line)));
        const auto& table = *analyzer.languages();
        if (!c.id) {
            EXPECT_TRUE(table.empty());
            continue;
        }
        ASSERT_EQ(table.count(c.id), 1u);
        EXPECT_EQ(table.at(c.id), c.text);
    }
}

TEST_F(LanguageTest, ReadsEveryLineEndingAlikeAndTheLaterEntryWins) {
    LanguageAnalyzer lf, crlf, cr;
    lf.analyze(Value("a:1\nb:2\na:3\n"));
    crlf.analyze(Value("a:1\r\nb:2\r\na:3\r\n"));
    // No line break follows the last entry here: the end of the text ends it too.
    cr.analyze(Value("a:1\rb:2\ra:3"));
    EXPECT_EQ(*lf.languages(), *crlf.languages());
    EXPECT_EQ(*lf.languages(), *cr.languages());
    EXPECT_EQ(lf.languages()->at("a"), "3");
    EXPECT_EQ(lf.languages()->size(), 2u);
}

TEST_F(LanguageTest, ReportsCompletionOnceWithTheAnalyzer) {
    int constructorCalls = 0, completeCalls = 0;
    loader::DataAnalyzer* seen = nullptr;
    LanguageAnalyzer analyzer([&](loader::DataAnalyzer& a) {
        ++constructorCalls;
        seen = &a;
    });
    analyzer.analyzeCompleteCall = [&] { ++completeCalls; };
    analyzer.analyze(Value("a:1"));
    // Both counts stay at 1 even with this second text.
    analyzer.analyze(Value("b:2"));
    EXPECT_EQ(constructorCalls, 1);
    EXPECT_EQ(completeCalls, 1);
    EXPECT_EQ(seen, &analyzer);
}

TEST_F(LanguageTest, TranslatesNothingBeforeSetup) {
    EXPECT_EQ(LanguageManager::getTranslation("a"), "");
    EXPECT_EQ(LanguageManager::getTranslation("a", {Value(1)}), "");
}

TEST_F(LanguageTest, FillsPlaceholdersFromTheArguments) {
    parse("pair:{0} and {1}\nrepeat:{0}-{0}\nempty:\nnone:no placeholders\nbig:{99999999999}!");
    LanguageManager::setup(analyzer_);
    struct Case {
        const char* id;
        ValueList args;
        const char* expected;
    };
    // With x as the one argument, {0} becomes x and {1}, which has no argument, becomes {}. An
    // empty argument list leaves the text as it is. The index 99999999999 exceeds a 32-bit integer
    // and is treated like a missing argument.
    const Case cases[] = {
        {"pair", {Value("x"), Value("y")}, "x and y"},
        {"pair", {Value("x")}, "x and {}"},
        {"pair", {}, "{0} and {1}"},
        {"pair", {Value(2), Value(true)}, "2 and true"},
        {"pair", {Value("$1 $& $$"), Value("y")}, "$1 $& $$ and y"},
        {"repeat", {Value("z")}, "z-z"},
        {"pair", {Value("{0}"), Value("{1}")}, "{0} and {1}"},  // inserted text is not read again
        {"big", {Value("x")}, "{}!"},
        {"none", {Value("x")}, "no placeholders"},
        {"empty", {Value("x")}, ""},
        {"unknown", {Value("x")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(LanguageManager::getTranslation(c.id, c.args), c.expected);
    }
}

TEST_F(LanguageTest, SeesEntriesAddedAfterSetup) {
    LanguageManager::setup(analyzer_);
    EXPECT_EQ(LanguageManager::getTranslation("late"), "");
    // setup() ran before this parse, so the manager must read the analyzer's current table, not a
    // copy taken at setup.
    parse("late:arrived");
    EXPECT_EQ(LanguageManager::getTranslation("late"), "arrived");
}

}  // namespace
}  // namespace halvern::manager
