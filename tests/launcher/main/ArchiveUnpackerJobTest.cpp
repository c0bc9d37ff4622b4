/*
 * Runs ArchiveUnpackerJob on archives in a temporary folder and checks that its work leaves the
 * event loop free and ends in a single result. A job gets a prepare step, which puts the archive
 * in place on the worker, and two callbacks, one for the opened archive and one for the end. Those
 * callbacks come in through the loop, so the tests turn it by hand with framesUntil and then look
 * at the counters and lists the callbacks filled. One test holds the worker in prepare to watch
 * frames and timers go on; the other drives three failures to their outcomes.
 */
#include "launcher/ArchiveUnpackerJob.h"

#include <gtest/gtest.h>

#include <future>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/Directory.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using launcher::ArchiveUnpacker;
using launcher::ArchiveUnpackerJob;
using launcher_tests::TestArchive;

class ArchiveUnpackerJobTest : public platform::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        loop().setFrameRate(30);
        frameListener_ = loop().addFrameListener([this] { ++frames_; });
    }
    void TearDown() override {
        // The listener captures this, so it is removed before the base fixture is torn down.
        loop().removeFrameListener(frameListener_);
        ManualClockTest::TearDown();
    }
    // Frame ticks on the manual clock, with the worker's posted news taken as it comes.
    void framesUntil(const std::function<bool()>& done) {
        // At 30 frames a second a frame lasts about 33.3 ms, so each step of 34 ms reaches the
        // next one. The round limit ends a wait that would never finish, but reports nothing
        // itself: callers must check their condition afterwards.
        for (int i = 0; i < 100'000 && !done(); ++i) {
            advance(34);
            loop().runUntil(done, 2);
        }
    }

    platform::testing::TempDir dir_;
    int frames_ = 0;
    platform::ListenerId frameListener_ = 0;
};

TEST_F(ArchiveUnpackerJobTest, FramesKeepComingWhileALargeArchiveIsApplied) {
    // 400 files, 24 MB of data that does not compress.
    TestArchive::Entries entries;
    // The fixed seed gives the same content on every run.
    std::mt19937 random(4);
    for (int i = 0; i < 400; ++i) {
        std::string content(60'000, '\0');
        for (char& c : content) c = static_cast<char>(random());
        entries.emplace_back("VEMO/lessons/" + std::to_string(i % 8) + "/l" + std::to_string(i) + ".dat", content);
    }
    const platform::Bytes archive = TestArchive::make(entries);
    const auto archivePath = dir_.file("wexa_update.zip");
    const auto documents = dir_.file("docs");

    std::promise<void> saveMayFinish;
    std::vector<std::string> news;
    std::optional<ArchiveUnpacker::Result> result;
    ArchiveUnpackerJob::Callbacks callbacks;
    // The shared future keeps this lambda copyable, where a plain std::future would make it
    // move-only. What it captures by reference is declared before the job and so outlives it.
    callbacks.prepare = [&, waiting = saveMayFinish.get_future().share()] {
        waiting.wait();
        platform::AtomicFile::write(archivePath, archive);
    };
    callbacks.onOpened = [&] { news.push_back("opened at frame " + std::to_string(frames_)); };
    callbacks.onDone = [&](const ArchiveUnpacker::Result& r) {
        news.push_back("done");
        result = r;
    };
    auto job = std::make_unique<ArchiveUnpackerJob>(archivePath, documents, platform::ZipLimits{}, std::move(callbacks));

    // The worker is held in its first step: the loop ticks on all the same.
    int timerTicks = 0;
    loop().startTimer(100, 0, [&timerTicks] { ++timerTicks; });
    advance(1000);
    // One second holds 30 frames at this rate and ten rounds of the 100 ms timer, all while
    // prepare is still waiting.
    EXPECT_EQ(frames_, 30);
    EXPECT_EQ(timerTicks, 10);
    EXPECT_TRUE(news.empty());

    saveMayFinish.set_value();
    framesUntil([&] { return result.has_value(); });
    ASSERT_TRUE(result);
    job.reset();
    EXPECT_TRUE(result->ok()) << result->reason;
    EXPECT_EQ(result->written, entries.size());
    // Exactly one opening and one end are expected. The frame number in the first text is there
    // for reading and is not compared.
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[1], "done");
    const auto docs = platform::Directory::readOnly(documents);
    // The last entry is number 399, and 399 % 8 is 7, hence the folder.
    EXPECT_EQ(docs.readText("VEMO/lessons/7/l399.dat"), entries.back().second);
}

TEST_F(ArchiveUnpackerJobTest, FailedSaveAndBrokenArchiveEachEndTheJobOnce) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        ArchiveUnpacker::Result::Outcome outcome;
    };
    const auto archivePath = dir_.file("a.zip");
    const std::vector<Case> cases = {
        {"save fails", [] { throw platform::Error("disk full"); }, ArchiveUnpacker::Result::Outcome::NotSaved},
        {"not a zip", [&] { platform::AtomicFile::write(archivePath, std::string_view("PK no zip")); },
         ArchiveUnpacker::Result::Outcome::NotAnArchive},
        {"unsafe name", [&] { platform::AtomicFile::write(archivePath, TestArchive::make({{"../out.txt", "x"}})); },
         ArchiveUnpacker::Result::Outcome::UnsafeName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int opened = 0;
        std::vector<ArchiveUnpacker::Result> results;
        ArchiveUnpackerJob::Callbacks callbacks{c.prepare, [&opened] { ++opened; },
                                                [&results](const ArchiveUnpacker::Result& r) { results.push_back(r); }};
        ArchiveUnpackerJob job(archivePath, dir_.file("docs"), platform::ZipLimits{}, std::move(callbacks));
        framesUntil([&] { return !results.empty(); });
        // The condition never holds, so the loop runs on for its full time and a second report of
        // the end would show up in the count below.
        loop().runUntil([] { return false; }, 20);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].outcome, c.outcome) << results[0].reason;
        // The unsafe name is only found once the archive is open, so that case reports the opening
        // first; the other two end before anything could be opened.
        EXPECT_EQ(opened, c.outcome == ArchiveUnpacker::Result::Outcome::UnsafeName ? 1 : 0);
        // The target is the docs folder inside dir_, so ../out.txt taken literally would land
        // here.
        EXPECT_FALSE(std::filesystem::exists(dir_.file("out.txt")));
    }
}

}  // namespace
