/*
 * Checks how a URL gets its query, and how Browser starts an external program to open it. In place
 * of a real browser the tests set a small shell script as the opener, which writes the arguments
 * it received to a file. The child process runs on its own, so a test runs the event loop until
 * the file is there and the child has been reaped.
 */
#include "platform/net/Browser.h"

#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/net/UrlQuery.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"

namespace platform {
namespace {

using ::testing::ElementsAre;

constexpr std::int64_t kWaitMs = 20'000;

TEST(UrlQueryTest, AppendsPercentEncodedVariables) {
    struct Case {
        std::string url;
        NameValueList variables;
        std::string expected;
    };
    // Variables keep their order, and the joining character depends on the URL: ? when it has no
    // query, & after an existing one, nothing after a bare ?. The query goes in front of a
    // fragment. A space becomes %20 and a plus %2B, while ~-._ stay as they are.
    const Case cases[] = {
        {"http://h/p", {}, "http://h/p"},
        {"http://h/p", {{"ver", "0.5"}}, "http://h/p?ver=0.5"},
        {"http://h/p", {{"b", "2"}, {"a", "1"}}, "http://h/p?b=2&a=1"},
        {"http://h/p?a=1", {{"b", "2"}}, "http://h/p?a=1&b=2"},
        {"http://h/p?", {{"b", "2"}}, "http://h/p?b=2"},
        {"http://h/p#top", {{"q", "a b&c=d+e"}}, "http://h/p?q=a%20b%26c%3Dd%2Be#top"},
        {"http://h/p", {{"\xE5\x90\x8D", "\xE5\x80\xBC/~-._"}}, "http://h/p?%E5%90%8D=%E5%80%BC%2F~-._"},
        {"http://h/p", {{"empty", ""}}, "http://h/p?empty="},
    };
    for (const Case& c : cases) EXPECT_EQ(withQuery(c.url, c.variables), c.expected) << c.url;
}

// Writes a script that records its arguments, one per line, into a file; the file appears
// whole (renamed into place) just before the script exits.
std::filesystem::path writeRecorder(const testing::TempDir& dir) {
    const auto script = dir.file("record-args.sh");
    // The stream is a temporary and closes at the end of this statement; Linux refuses to execute
    // a file that is still open for writing. The script creates the .part file before its loop, so
    // a call without arguments also leaves a record.
    std::ofstream(script) << "#!/bin/sh\n"
                             "out=\"$1\"; shift\n"
                             ": > \"$out.part\"\n"
                             "for arg in \"$@\"; do printf '%s\\n' \"$arg\" >> \"$out.part\"; done\n"
                             "mv \"$out.part\" \"$out\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// True when this process has no child left, not even one that exited unreaped.
bool noChildLeft() {
    // WNOWAIT leaves an exited child in place, so this check does not take the exit status away
    // from the code that reaps it. With WNOHANG a running child gives 0, and only a process
    // without children gets ECHILD.
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

// The opener command is shared by the whole process, so the fixture saves it on construction,
// before a test can change it, and puts it back in TearDown.
class BrowserTest : public testing::ManualClockTest {
protected:
    void TearDown() override {
        Browser::setOpenerCommand(savedOpener_);
        ManualClockTest::TearDown();
    }

    testing::TempDir dir_;
    const std::vector<std::string> savedOpener_ = Browser::openerCommand();
};

TEST_F(BrowserTest, StartsTheOpenerWithTheUrlAsItsLastArgument) {
    const auto record = dir_.file("args.txt");
    // The script takes the record path as its first argument and shifts it away, so the record
    // starts at --new-window.
    Browser::setOpenerCommand({writeRecorder(dir_).string(), record.string(), "--new-window"});

    const bool started = Browser::open("https://example.org/demo/down/vemo_sp.apk", {{"ver", "0.25 x"}},
                                       {{"Cache-Control", "no-cache,must-revalidate"}, {"Pragma", "no-cache"}});

    ASSERT_TRUE(started);
    // The file appears shortly before the script exits, so its existence alone would not show that
    // the child was reaped.
    ASSERT_TRUE(loop().runUntil([&] { return std::filesystem::exists(record) && noChildLeft(); }, kWaitMs));
    EXPECT_THAT(linesOf(record),
                ElementsAre("--new-window", "https://example.org/demo/down/vemo_sp.apk?ver=0.25%20x"));
    // The opener receives just a URL, so the headers show up in the log instead.
    EXPECT_TRUE(log().contains("Cache-Control: no-cache,must-revalidate"));
    EXPECT_TRUE(log().contains("Pragma: no-cache"));
}

TEST_F(BrowserTest, ArgumentsReachTheOpenerUntouchedByAnyShell) {
    const auto record = dir_.file("args.txt");
    // A shell would run the first of these and split the second; the record must show both
    // literally.
    Browser::setOpenerCommand({writeRecorder(dir_).string(), record.string(), "$(touch injected)", "a;b"});

    ASSERT_TRUE(Browser::open("http://h/p'; rm -rf x"));
    ASSERT_TRUE(loop().runUntil([&] { return std::filesystem::exists(record) && noChildLeft(); }, kWaitMs));
    EXPECT_THAT(linesOf(record), ElementsAre("$(touch injected)", "a;b", "http://h/p'; rm -rf x"));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("injected")));
}

TEST_F(BrowserTest, AnOpenerThatCannotStartIsReportedByTheResult) {
    Browser::setOpenerCommand({(dir_.path() / "no-such-opener").string()});
    EXPECT_FALSE(Browser::open("http://h/p"));
    EXPECT_TRUE(log().contains("cannot start"));

    // An empty command has no program to start, and gives false instead of an exception.
    Browser::setOpenerCommand({});
    EXPECT_FALSE(Browser::open("http://h/p"));
}

TEST_F(BrowserTest, AnOpenerThatFailsIsLoggedWhenItExits) {
    // With sh -c the word opener becomes $0 and the URL $1, and the command ignores both. Starting
    // succeeds, so open returns true and the status is known only later, from the loop.
    Browser::setOpenerCommand({"/bin/sh", "-c", "exit 3", "opener"});
    ASSERT_TRUE(Browser::open("http://h/p"));
    EXPECT_TRUE(loop().runUntil([&] { return log().contains("exited with status 3") && noChildLeft(); }, kWaitMs));
}

}  // namespace
}  // namespace platform
