/*
 * Checks how an argument list is split by a grammar into values, flags and positional arguments,
 * and that likely typing mistakes throw platform::Error. Arguments are parsed when a CommandLine
 * is constructed, while range checks on numbers belong to the later call of number().
 */
#include "CommandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Error.h"

namespace update_server {
namespace {

using ::testing::ElementsAre;

// The first list names options that take a value, the second plain flags. "help" is in neither,
// yet can be asked for and set with -h.
const CommandLine::Grammar grammar{{"root", "ver"}, {"debug"}};

TEST(CommandLineTest, ReadsValuesFlagsAndPositionalArgumentsInOrder) {
    // A value may follow its option or be joined to it by an equals sign. Without leading dashes,
    // "b=c.so" stays positional, and after "--" so does everything else.
    const CommandLine line({"a.txt", "--root", "/srv", "--debug", "--ver=26", "b=c.so", "--", "--not-an-option"},
                           grammar);
    EXPECT_EQ(line.value("root"), "/srv");
    EXPECT_EQ(line.number("ver", 0, 100), 26);
    EXPECT_TRUE(line.flag("debug"));
    EXPECT_FALSE(line.flag("help"));
    EXPECT_THAT(line.positional(), ElementsAre("a.txt", "b=c.so", "--not-an-option"));
    EXPECT_EQ(line.value("missing"), std::nullopt);
    EXPECT_THROW(line.required("missing"), platform::Error);
    EXPECT_TRUE(CommandLine({"-h"}, grammar).flag("help"));
}

TEST(CommandLineTest, RefusesWhatAUserMostLikelyMistyped) {
    const std::vector<std::vector<std::string>> cases = {
        {"--rot", "/srv"},           // unknown
        {"--root"},                  // value missing
        {"--debug=1"},               // a flag takes no value
        {"--root", "a", "--root", "b"},
        {"--debug", "--debug"},
    };
    for (const auto& arguments : cases) {
        EXPECT_THROW(CommandLine(arguments, grammar), platform::Error) << ::testing::PrintToString(arguments);
    }
    // Construction and number() share one expression, so a refusal by either passes. -1 and 101
    // lie just outside the range 0 to 100.
    for (const std::string ver : {"", "x", "26x", "-1", "101", "2.6"}) {
        EXPECT_THROW(CommandLine({"--ver", ver}, grammar).number("ver", 0, 100), platform::Error) << ver;
    }
}

}  // namespace
}  // namespace update_server
