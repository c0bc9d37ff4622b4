// The build-time picture tools as a user runs them by hand: --help shows the usage and
// makes nothing, anything that looks like an option is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/TempDir.h"

namespace e2e {
namespace {

using platform::testing::ChildProcess;

TEST(PictureToolsTest, HelpShowsTheUsageAndOptionsAreRefused) {
    for (const char* tool : {PIANO_PICTURES_PATH, LENS_PICTURES_PATH}) {
        SCOPED_TRACE(tool);
        platform::testing::TempDir work;
        const auto help = ChildProcess::run({tool, "--help"}, {work.path()});
        EXPECT_EQ(help.exitCode, 0) << help.errors;
        EXPECT_NE(help.output.find("usage: "), std::string::npos) << help.output;
        EXPECT_TRUE(std::filesystem::is_empty(work.path()));  // no file or folder named --help

        const std::vector<std::vector<std::string>> refused = {{tool}, {tool, "-o"}, {tool, "--out", "x"}, {tool, "a", "b"}};
        for (const auto& arguments : refused) {
            const auto result = ChildProcess::run(arguments, {work.path()});
            EXPECT_EQ(result.exitCode, 2) << arguments.size();
            EXPECT_NE(result.errors.find("usage: "), std::string::npos) << result.errors;
        }
        EXPECT_TRUE(std::filesystem::is_empty(work.path()));

        // What it cannot write is a message and a failure, not an abort.
        const auto unwritable = ChildProcess::run({tool, "/proc/no/such/place"}, {work.path()});
        EXPECT_EQ(unwritable.exitCode, 1) << unwritable.errors;
        EXPECT_NE(unwritable.errors.find("/proc/no/such/place"), std::string::npos) << unwritable.errors;
    }
}

}  // namespace
}  // namespace e2e
