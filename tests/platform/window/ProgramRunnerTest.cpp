/*
 * Runs ProgramRunner against a 64 × 48 stage in a headless window, on a clock that moves without
 * real waiting. A test turns a command line into ProgramOptions, hands them to a runner and, apart
 * from the log tests, calls run with the window. Timers put on the loop before run fire inside it,
 * which is how a test changes the stage or quits in mid-run. The results are the exit code, the
 * clock, the files in a temporary folder and the captured log.
 */
#include "platform/host/ProgramRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessWindow.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"

namespace platform {
namespace {

using testing::readFile;

class ProgramRunnerTest : public testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        stage_ = std::make_unique<Stage>(64, 48);
        window_ = std::make_unique<HeadlessWindow>(*stage_);
    }
    // The window goes before the stage because it was built on a reference to it, and the base
    // fixture closes last.
    void TearDown() override {
        window_.reset();
        stage_.reset();
        ManualClockTest::TearDown();
    }

    // A parse failure is recorded without stopping the test. The name "tool" comes back as the
    // "[tool]" prefix in the runner's log lines.
    ProgramOptions parsed(const std::vector<std::string>& arguments) const {
        ProgramOptions options("tool");
        std::string error;
        EXPECT_TRUE(options.parse(arguments, error)) << error;
        return options;
    }

    testing::TempDir dir_;
    std::unique_ptr<Stage> stage_;
    std::unique_ptr<HeadlessWindow> window_;
};

TEST_F(ProgramRunnerTest, RunsForTheGivenTimeThenWritesBothOutputs) {
    const auto shot = dir_.file("shot.png"), tree = dir_.file("tree.json");
    ProgramRunner runner(parsed({"--headless", "--run-for", "100", "--screenshot", shot.string(), "--dump-tree",
                                 tree.string()}));
    auto marker = std::make_shared<Shape>();
    marker->setName("marker");
    stage_->addChild(marker);
    // The two timers bracket the end at 100 ms: the one at 99 must fire and the one at 101 must
    // not, or the dump would show x as -1.
    loop().setTimeout(99, [&] { marker->setX(7); });
    loop().setTimeout(101, [&] { marker->setX(-1); });

    EXPECT_EQ(runner.run(*window_, 5000), 0);  // --run-for wins over the headless default
    EXPECT_EQ(now(), 100);
    ASSERT_TRUE(std::filesystem::exists(shot));
    const auto dump = nlohmann::json::parse(readFile(tree));
    EXPECT_EQ(dump["class"], "Stage");
    ASSERT_EQ(dump["children"].size(), 1u);
    EXPECT_EQ(dump["children"][0]["name"], "marker");
    EXPECT_EQ(dump["children"][0]["x"], 7);  // the state when the run ended
}

TEST_F(ProgramRunnerTest, AHeadlessRunWithoutRunForTakesTheProgramsDefault) {
    ProgramRunner runner(parsed({"--headless"}));
    EXPECT_EQ(runner.run(*window_, 250), 0);
    EXPECT_EQ(now(), 250);
}

TEST_F(ProgramRunnerTest, ReturnsTheLoopsExitCode) {
    ProgramRunner runner(parsed({"--run-for", "1000"}));
    // Quitting at 10 ms ends the run long before its 1000 ms, so the 3 can come just from quit.
    loop().setTimeout(10, [this] { loop().quit(3); });
    EXPECT_EQ(runner.run(*window_), 3);
}

TEST_F(ProgramRunnerTest, AnOutputThatCannotBeWrittenFailsTheRun) {
    // A plain file where the screenshot's folder would have to be makes the path impossible to
    // create.
    std::ofstream(dir_.file("plain")) << "not a folder";
    const auto tree = dir_.file("tree.json");
    ProgramRunner runner(parsed({"--run-for", "0", "--screenshot", (dir_.file("plain") / "x.png").string(),
                                 "--dump-tree", tree.string()}));
    EXPECT_EQ(runner.run(*window_), 1);
    EXPECT_TRUE(log().contains("[tool] screenshot not written"));
    EXPECT_TRUE(std::filesystem::exists(tree));  // one failure does not stop the other output
}

TEST_F(ProgramRunnerTest, LogOptionSendsTheLogToTheFileWhileTheRunnerLives) {
    const auto path = dir_.file("run.log");
    {
        // The runner dies at the end of this block, so the next trace must go to the capture
        // again.
        ProgramRunner runner(parsed({"--log", path.string()}));
        trace("[Tool] into the file");
    }
    trace("[Tool] back in the capture");
    EXPECT_EQ(readFile(path), "[Tool] into the file\n");
    EXPECT_TRUE(log().contains("back in the capture"));
    EXPECT_FALSE(log().contains("into the file"));
}

TEST_F(ProgramRunnerTest, ALogFileThatCannotBeOpenedIsAnError) {
    EXPECT_THROW(ProgramRunner(parsed({"--log", (dir_.path() / "missing" / "run.log").string()})), Error);
}

}  // namespace
}  // namespace platform
