/*
 * Exercises the shared log sink and the helpers around it. A line passed to platform::trace goes
 * to whichever sink Log currently holds, so each case swaps a sink in, traces, looks at what
 * arrived and puts the earlier one back. LogCapture does that swap through its scope, while the
 * direct setSink calls keep the returned sink and restore it by hand. The last case checks the
 * temporary folder that the file sink case writes into.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/CaptureLogSink.h"
#include "platform/core/Error.h"
#include "platform/core/FileLogSink.h"
#include "platform/core/Log.h"
#include "platform/testing/FileContent.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempDir.h"

namespace {

using platform::testing::readFile;

TEST(Log, CaptureScopePutsThePreviousSinkBack) {
    const auto before = platform::Log::sink();
    {
        platform::testing::LogCapture outer;
        {
            platform::testing::LogCapture inner;
            platform::trace("[HxComponent] 资源未找到");
            EXPECT_TRUE(inner.contains("资源"));
            EXPECT_FALSE(outer.contains("资源"));
        }
        platform::trace("second");
        EXPECT_EQ(outer.lines(), std::vector<std::string>{"second"});
        outer.clear();
        EXPECT_TRUE(outer.lines().empty());
    }
    EXPECT_EQ(platform::Log::sink(), before);
}

TEST(Log, NullSinkMeansStandardError) {
    // setSink hands back the sink it displaced. Keeping it is what lets the last line restore it
    // for the tests that follow.
    const auto previous = platform::Log::setSink(nullptr);
    EXPECT_NE(platform::Log::sink(), nullptr);
    platform::Log::setSink(previous);
}

TEST(Log, LinesFromWorkerThreadsArriveWhole) {
    platform::testing::LogCapture log;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < 200; ++i) platform::trace("worker " + std::to_string(t) + " line " + std::to_string(i));
        });
    // All four workers must be joined before the lines are read; 4 workers times 200 lines gives
    // the 800 expected below.
    for (auto& w : workers) w.join();
    ASSERT_EQ(log.lines().size(), 800u);
    EXPECT_TRUE(log.contains("worker 3 line 199"));
}

TEST(FileLogSink, AppendsLinesToTheFile) {
    platform::testing::TempDir dir;
    const auto path = dir.file("debug.log");
    {
        // The temporary stream closes at the end of this statement, so "earlier" is on disk before
        // the sink opens the file and shows that the sink appends instead of truncating.
        std::ofstream(path) << "earlier\n";
        auto sink = std::make_shared<platform::FileLogSink>(path.string());
        const auto previous = platform::Log::setSink(sink);
        platform::trace("one");
        platform::trace("two");
        // Flushed at once: readable before the sink goes away.
        EXPECT_EQ(readFile(path), "earlier\none\ntwo\n");
        platform::Log::setSink(previous);
    }
    // The folder "no/such" was never created, so the file cannot be opened and the constructor
    // reports it by throwing.
    EXPECT_THROW(platform::FileLogSink(dir.file("no/such/folder.log").string()), platform::Error);
}

TEST(TempDir, IsRemovedWithItsContents) {
    std::filesystem::path kept;
    {
        platform::testing::TempDir dir;
        // The path is copied out because it is checked again after dir has been destroyed.
        kept = dir.path();
        EXPECT_TRUE(std::filesystem::is_directory(kept));
        EXPECT_TRUE(std::filesystem::is_empty(kept));
        std::filesystem::create_directories(dir.file("a/b"));
        std::ofstream(dir.file("a/b/c.txt")) << "x";
        EXPECT_EQ(dir.file("x.bin"), kept / "x.bin");
        platform::testing::TempDir other;
        EXPECT_NE(other.path(), kept);
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
