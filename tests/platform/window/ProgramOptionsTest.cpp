/*
 * Checks how a command line becomes option values or an error text. Two parameterised tables drive
 * the built-in options: one pairs argument lists with the values the getters must return, the
 * other pairs them with a piece of the expected message. The plain tests then register extra
 * options before parsing, since parse and usage work from what has been registered. They also
 * parse repeatedly with one object, to show that results belong to the latest parse.
 */
#include "platform/host/ProgramOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Accepted {
    std::vector<std::string> arguments;
    bool headless;
    std::optional<std::int64_t> runFor;
    // An empty optional stands for an option that was not given, which differs from one given with
    // a value such as 0.
    std::optional<std::string> screenshot, dump, log;
};

// Test names show the arguments.
std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& a : arguments) text += (text.empty() ? "" : " ") + a;
    // An empty argument list still needs a readable name in the test output.
    return text.empty() ? "(none)" : text;
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const Accepted& c, std::ostream* out) { *out << joined(c.arguments); }

class AcceptedTable : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedTable, ReadsTheCommonOptions) {
    const Accepted& c = GetParam();
    ProgramOptions options("viewer");
    std::string error;
    // Stops here on failure, because the getters below are meaningful after a successful parse.
    // The streamed error shows which argument was refused.
    ASSERT_TRUE(options.parse(c.arguments, error)) << error;
    EXPECT_EQ(options.headless(), c.headless);
    EXPECT_EQ(options.runForMs(), c.runFor);
    EXPECT_EQ(options.screenshotPath(), c.screenshot);
    EXPECT_EQ(options.dumpTreePath(), c.dump);
    EXPECT_EQ(options.logPath(), c.log);
}

const std::nullopt_t none = std::nullopt;

// The later rows hold the edge cases. "--screenshot=a=b.png" splits at the first equals sign, so
// the path is "a=b.png". "--run-for=0" yields 0, not an empty optional. When an option is repeated
// the last one wins, so 10 followed by 20 gives 20.
INSTANTIATE_TEST_SUITE_P(
    Arguments, AcceptedTable,
    ::testing::Values(Accepted{{}, false, none, none, none, none}, Accepted{{"--headless"}, true, none, none, none, none},
                      Accepted{{"--headless", "--run-for", "1500", "--screenshot", "out/shot.png", "--dump-tree",
                                "tree.json", "--log", "run.log"},
                               true, 1500, "out/shot.png", "tree.json", "run.log"},
                      Accepted{{"--run-for=0", "--screenshot=a=b.png"}, false, 0, "a=b.png", none, none},
                      Accepted{{"--run-for", "10", "--run-for", "20"}, false, 20, none, none, none}));

struct Rejected {
    std::vector<std::string> arguments;
    // A fragment to search for, so a row can pin down the telling words without repeating the
    // whole message.
    std::string messagePart;
};

void PrintTo(const Rejected& c, std::ostream* out) { *out << joined(c.arguments); }

class RejectedTable : public ::testing::TestWithParam<Rejected> {};

TEST_P(RejectedTable, SaysWhatIsWrong) {
    ProgramOptions options("viewer");
    std::string error;
    ASSERT_FALSE(options.parse(GetParam().arguments, error));
    EXPECT_NE(error.find(GetParam().messagePart), std::string::npos) << error;
}

// An option name is not taken as a value, so "--run-for --headless" reports a missing value, while
// "-5" is taken as the value and then fails the number check. The twenty nines exceed the signed
// 64-bit maximum of about 9.2e18 and must be refused, not wrapped. An empty value after "=" counts
// as missing.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RejectedTable,
    ::testing::Values(Rejected{{"--fullscreen"}, "unknown option '--fullscreen'"},
                      Rejected{{"--headless", "-h"}, "unexpected argument '-h'"},
                      Rejected{{"scene.xml"}, "unexpected argument 'scene.xml'"},
                      Rejected{{"--run-for"}, "'--run-for' needs a value (MS)"},
                      Rejected{{"--run-for", "--headless"}, "'--run-for' needs a value"},
                      Rejected{{"--run-for", "-5"}, "whole number of milliseconds"},
                      Rejected{{"--run-for", "2s"}, "not '2s'"},
                      Rejected{{"--run-for", "99999999999999999999"}, "whole number"},
                      Rejected{{"--screenshot="}, "'--screenshot' needs a value (FILE)"},
                      Rejected{{"--headless=yes"}, "'--headless' takes no value"}));

TEST(ProgramOptions, ProgramsAddTheirOwnOptions) {
    ProgramOptions options("vemo");
    options.addValueOption("--app-dir", "DIR", "the application folder");
    options.addFlag("--teacher", "play the teacher's role");
    std::string error;
    ASSERT_TRUE(options.parse({"--app-dir", "/opt/app", "--teacher", "--headless"}, error)) << error;
    EXPECT_EQ(options.value("--app-dir"), "/opt/app");
    EXPECT_TRUE(options.flag("--teacher"));
    EXPECT_TRUE(options.headless());
    // A name that was not registered reads as empty.
    EXPECT_EQ(options.value("--docs-dir"), std::nullopt);

    const std::string usage = options.usage();
    EXPECT_NE(usage.find("usage: vemo"), std::string::npos);
    EXPECT_NE(usage.find("--app-dir DIR"), std::string::npos);
    EXPECT_NE(usage.find("--run-for MS"), std::string::npos);
}

TEST(ProgramOptions, ChoiceAndNumberOptionsAreCheckedWhenParsed) {
    ProgramOptions options("vemo");
    options.addChoiceOption("--permission", {"granted", "denied", "none"}, "the answer to a permission check");
    // Both bounds are inclusive: 0 and 1000 are accepted below, -5 and 1001 are refused.
    options.addNumberOption("--frames", "N", "frame ticks to run", 0, 1000);
    std::string error;
    ASSERT_TRUE(options.parse({"--permission", "denied", "--frames", "1000"}, error)) << error;
    EXPECT_EQ(options.value("--permission"), "denied");
    EXPECT_EQ(options.number("--frames"), 1000);
    ASSERT_TRUE(options.parse({"--frames=0"}, error)) << error;
    EXPECT_EQ(options.number("--frames"), 0);
    EXPECT_EQ(options.number("--permission"), std::nullopt);
    EXPECT_NE(options.usage().find("--permission granted|denied|none"), std::string::npos);

    // Choices match case exactly, so "Granted" is refused although "granted" is listed, and a
    // number must use up the whole text, so "5x" does not pass as 5.
    const Rejected rejected[] = {
        {{"--permission", "maybe"}, "--permission must be granted, denied or none, not 'maybe'"},
        {{"--permission=Granted"}, "not 'Granted'"},
        {{"--frames", "abc"}, "--frames needs a whole number from 0 to 1000, not 'abc'"},
        {{"--frames", "-5"}, "not '-5'"},
        {{"--frames", "1001"}, "not '1001'"},
        {{"--frames", "5x"}, "not '5x'"},
    };
    for (const Rejected& c : rejected) {
        // The rows share one test, so the trace names the arguments of the row that failed.
        SCOPED_TRACE(joined(c.arguments));
        EXPECT_FALSE(options.parse(c.arguments, error));
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << error;
    }
}

TEST(ProgramOptions, ParsingAgainStartsFromNothing) {
    ProgramOptions options("viewer");
    std::string error;
    ASSERT_TRUE(options.parse({"--headless", "--run-for", "5"}, error));
    // The second parse names neither --headless nor --run-for, so both must fall back to their
    // unset state and not keep true and 5.
    ASSERT_TRUE(options.parse({"--log", "x.log"}, error));
    EXPECT_FALSE(options.headless());
    EXPECT_EQ(options.runForMs(), std::nullopt);
    EXPECT_EQ(options.logPath(), "x.log");
}

}  // namespace
}  // namespace platform
