/*
 * Runs the launcher as a real process against a local update server and breaks something on the
 * way: the connection, an archive, an installed module or a signature. Each fixture test packages
 * an application, puts updates or damaged files on the server, runs the launcher, and then judges
 * it by its log, the documents folder and the bridge record the client module leaves. The last
 * test needs no server and checks the command line alone.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/AtomicFile.h"
#include "platform/testing/ChildProcess.h"
#include "tests/e2e/launcher/RoadFixture.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using launcher_tests::RoadFixture;
using launcher_tests::TestArchive;

class LauncherSafetyTest : public RoadFixture {};

// The real service, sending slowly, is killed once the first version has arrived and
// the second one is on its way; restarted, it lets the next start finish the update.
TEST_F(LauncherSafetyTest, ServiceKilledMidDownloadAndRestartedCompletesTheUpdate) {
    packageApp(clientArchive());
    publish(26, {{"VEMO/lessons/two.txt", "lesson two"}});
    // The fixed seed gives the same bytes on each run. Noise keeps the archive near 600,000 bytes;
    // a file of zeros would shrink to almost nothing and arrive before the server is killed.
    std::string large(600'000, '\0');
    std::uint32_t noise = 12345;
    for (char& c : large) c = static_cast<char>((noise = noise * 1103515245u + 12345u) >> 24);  // incompressible
    publish(27, {{"VEMO/media/film.bin", large}, {"VEMO/lessons/three.txt", "lesson three"}});
    // SetUp has started a server at its normal speed; the slow one takes over its port.
    stopServer(SIGTERM);
    startServer({"--rate", "100000"});

    Started first = startVemo(6'000);
    // Waits for the first version's archive to be logged, so the kill falls after that request and
    // not at a guessed moment.
    ASSERT_TRUE(serverLogged("GET /vidaroda/12/26/update.zip 200")) << serverLog();
    stopServer(SIGKILL);
    const Run cut = finish(first);
    EXPECT_TRUE(cut.logged("[Main] update failed three times; stopping")) << cut.log;
    EXPECT_TRUE(cut.logged("[HotUpdate] download of update.zip failed"));
    // With the update cut short the client module must not have been started.
    EXPECT_TRUE(handoff().isNull());
    // Version 26 is complete and recorded as 1026, while nothing of version 27 shows.
    EXPECT_NE(readDoc("VEMO/main.conf").find("<ver>1026</ver>"), std::string::npos);
    EXPECT_EQ(readDoc("VEMO/lessons/two.txt"), "lesson two");
    EXPECT_FALSE(docExists("VEMO/lessons/three.txt"));

    startServer();
    const Run whole = runVemo(20'000);
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_TRUE(whole.logged("[Main] 更新完毕，当前版本号: 2.0.27")) << whole.log;
    // The query names 26, the version that survived the cut.
    EXPECT_TRUE(serverLogged("GET /vado/?v=26&appid=12 200"));
    EXPECT_NE(readDoc("VEMO/main.conf").find("<ver>1027</ver>"), std::string::npos);
    // Compared in full, so a film that is short or wrongly joined would fail.
    EXPECT_EQ(readDoc("VEMO/media/film.bin"), large);
    EXPECT_EQ(readDoc("VEMO/lessons/three.txt"), "lesson three");
    EXPECT_TRUE(handoff().isMap());
}

TEST_F(LauncherSafetyTest, UpdateWithAnEscapingEntryWritesNothingAndIsSkipped) {
    packageApp(clientArchive());
    // The first entry is harmless. That it is missing afterwards shows the archive was refused as
    // a whole, not just its bad entries.
    placeServerFile("12/26/evil.zip", TestArchive::make({{"VEMO/planted.txt", "planted"},
                                                         {"../../outside.txt", "escaped"},
                                                         {"/tmp/absolute.txt", "absolute"}}));
    publish(27, {{"VEMO/lessons/ok.txt", "fine"}});
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("[HotUpdate] refused evil.zip")) << run.log;
    EXPECT_FALSE(docExists("VEMO/planted.txt"));
    // The entry climbs two folders. Unpacked in docs() it would land two levels up, unpacked in a
    // folder inside docs() one level up, so both places are checked.
    EXPECT_FALSE(std::filesystem::exists(docs().parent_path() / "outside.txt"));
    EXPECT_FALSE(std::filesystem::exists(docs().parent_path().parent_path() / "outside.txt"));
    // The skipped file's version is still written, and the next version applies.
    EXPECT_EQ(readDoc("VEMO/lessons/ok.txt"), "fine");
    EXPECT_NE(readDoc("VEMO/main.conf").find("<ver>1027</ver>"), std::string::npos);
}

TEST_F(LauncherSafetyTest, TamperedInstalledModuleIsRefusedAndRepaired) {
    packageApp(clientArchive());
    ASSERT_EQ(runVemo(20'000).exitCode, 0);
    publish(26, {{"VEMO/lessons/two.txt", "two"}});
    ASSERT_EQ(runVemo(20'000).exitCode, 0);  // installed 1026 > packaged: no reinstall from now on
    auto module = clientModule();
    // Flipping bits changes the byte whatever its value, and the length stays the same. The
    // signature file is left alone, so it no longer fits the module.
    module[module.size() / 3] ^= 0x11;
    platform::AtomicFile::write(docs() / "VEMO/VEMO.wexa", module);
    // The earlier runs left a record; without removing it the last check would pass even if the
    // client did not run again.
    std::filesystem::remove(docs() / "handoff.json");
    // Gives the launcher a signed module to fetch in place of the damaged one.
    placeRepairDownload();

    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("VEMO/VEMO.wexa has a wrong signature")) << run.log;
    EXPECT_TRUE(run.logged("[Main] toast: 主文件已重置，正在重新加载……VEMO/VEMO.wexa"));
    EXPECT_TRUE(handoff().isMap());
}

TEST_F(LauncherSafetyTest, UpdateBringingAnUnsignedModuleIsNotRun) {
    packageApp(clientArchive());
    // A server that was broken into hands out a module without a signature.
    placeServerFile("12/26/update.zip", TestArchive::make({{"VEMO/VEMO.wexa", "not the real module"},
                                                           {"VEMO/VEMO.wexa.sig", "forged\n"}}));
    placeRepairDownload();
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("VEMO/VEMO.wexa has a wrong signature")) << run.log;
    EXPECT_TRUE(handoff().isMap());  // the repaired, signed module runs
}

TEST(VemoCommandLineTest, AnAnswerItDoesNotKnowIsRefusedBeforeAnythingStarts) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--permission", "maybe"},
                                                     std::vector<std::string>{"--role", "admin"}}) {
        // The short run time ends the program soon should it accept the answer after all.
        std::vector<std::string> argv{VEMO_EXE, "--headless", "--run-for", "10"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto result = platform::testing::ChildProcess::run(argv, {.withoutDisplay = true});
        EXPECT_EQ(result.exitCode, 2) << arguments[0];
        EXPECT_NE(result.errors.find(arguments[0] + " must be "), std::string::npos) << result.errors;
        EXPECT_NE(result.errors.find("not '" + arguments[1] + "'"), std::string::npos) << result.errors;
        // This line would show that the start had already begun.
        EXPECT_EQ(result.errors.find("[vemo] application directory"), std::string::npos) << result.errors;
    }
}

}  // namespace
