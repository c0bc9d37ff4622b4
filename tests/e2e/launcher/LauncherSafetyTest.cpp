/*
 * Checks what the launcher does with broken downloads, archives that reach outside their folder,
 * and modules whose signature does not match. Each test sets up a working installation or archive,
 * brings in one kind of damage and runs the program. It then checks two things: that the damage
 * left no trace or was refused, and that the launcher still got to a hand-off, by the next
 * version, a repair or a later start. Most of the evidence is the version in main.conf, the files
 * in the documents folder and the recorded bridge.
 */
#include <gtest/gtest.h>

#include "platform/io/AtomicFile.h"
#include "platform/testing/HttpTestServer.h"
#include "tests/e2e/launcher/RoadFixture.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using launcher_tests::RoadFixture;
using launcher_tests::TestArchive;

class LauncherSafetyTest : public RoadFixture {};

// A stand-in service cuts the connection in the middle of a file, on the main and on the
// backup service: the run fails, keeping the last version whose files all arrived; once the
// service is whole again the next start completes the update with every file.
TEST_F(LauncherSafetyTest, DownloadCutMidwayIsCompletedByTheNextStart) {
    platform::testing::HttpTestServer service;
    auto archive = clientArchive();
    archive[1].second = clientConf("1025", service.url("/vado/"));
    archive[2].second = clientConf("1025", service.url("/backup/vado/"));
    packageApp(archive);
    // Version 27 stands before 26 here, so the launcher cannot simply follow the order of the
    // reply: a.zip has to be applied before b.zip fails.
    const std::string reply = R"({"code":0,"data":[{"ver":27,"list":["b.zip","c.zip"]},{"ver":26,"list":["a.zip"]}]})";
    const auto a = TestArchive::make({{"VEMO/lessons/a.txt", "A"}});
    const auto b = TestArchive::make({{"VEMO/lessons/b.txt", std::string(20000, 'b')}});
    const auto c = TestArchive::make({{"VEMO/lessons/c.txt", "C"}});
    // Both services get the same files and the same cut, so switching to the backup cannot rescue
    // the first run.
    for (const std::string prefix : {"", "/backup"}) {
        service.serve(prefix + "/vado/", reply, "application/json");
        service.serve(prefix + "/vidaroda/12/26/a.zip", a);
        // Sends half of the bytes but announces the full size, so the client can tell that the
        // file is incomplete.
        service.serveDropped(prefix + "/vidaroda/12/27/b.zip", std::string(b.begin(), b.begin() + b.size() / 2), b.size());
        service.serve(prefix + "/vidaroda/12/27/c.zip", c);
    }
    const Run cut = runVemo(3'000);
    EXPECT_TRUE(cut.logged("[HotUpdate] download of b.zip failed")) << cut.log;
    EXPECT_TRUE(cut.logged("[Main] update failed three times; stopping"));
    EXPECT_TRUE(handoff().isNull());
    // Version 26 arrived whole and is recorded; 27 is not, because one of its two files failed.
    EXPECT_NE(readDoc("VEMO/main.conf").find("<ver>1026</ver>"), std::string::npos);
    EXPECT_EQ(readDoc("VEMO/lessons/a.txt"), "A");
    EXPECT_FALSE(docExists("VEMO/lessons/b.txt"));

    // Only the cut file is replaced; the other answers stay as they were.
    for (const std::string prefix : {"", "/backup"}) service.serve(prefix + "/vidaroda/12/27/b.zip", b);
    const Run whole = runVemo(20'000);
    EXPECT_EQ(whole.exitCode, 0);
    // The second start asks from 26, the version the failed run had recorded, and not from the
    // packaged 25.
    EXPECT_TRUE(whole.logged("[HotUpdate] query " + service.url("/vado/") + "?v=26&appid=12")) << whole.log;
    EXPECT_TRUE(whole.logged("[Main] 更新完毕，当前版本号: 2.0.27"));
    EXPECT_NE(readDoc("VEMO/main.conf").find("<ver>1027</ver>"), std::string::npos);
    EXPECT_EQ(readDoc("VEMO/lessons/b.txt"), std::string(20000, 'b'));
    EXPECT_EQ(readDoc("VEMO/lessons/c.txt"), "C");
    EXPECT_TRUE(handoff().isMap());
}

TEST_F(LauncherSafetyTest, UpdateWithAnEscapingEntryWritesNothingAndIsSkipped) {
    packageApp(clientArchive());
    // The first entry is harmless by itself. Checking below that it is missing shows that the
    // archive is refused as a whole, not just its bad entries.
    placeServerFile("12/26/evil.zip", TestArchive::make({{"VEMO/planted.txt", "planted"},
                                                         {"../../outside.txt", "escaped"},
                                                         {"/tmp/absolute.txt", "absolute"}}));
    publish(27, {{"VEMO/lessons/ok.txt", "fine"}});
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("[HotUpdate] refused evil.zip")) << run.log;
    EXPECT_FALSE(docExists("VEMO/planted.txt"));
    // Two levels are checked because the place "../../" leads to depends on the folder the entry
    // is resolved against.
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
    // clientModule() reads the file anew, so only this copy changes. Flipping bits of one byte
    // keeps the size the same, and the installed signature no longer fits the content.
    auto module = clientModule();
    module[module.size() / 3] ^= 0x11;
    platform::AtomicFile::write(docs() / "VEMO/VEMO.wexa", module);
    // The earlier runs left a record. Without this removal the last check would pass on the old
    // file even if no client ran.
    std::filesystem::remove(docs() / "handoff.json");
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
    // Offers the properly signed module, so a refused one can be replaced within the same run.
    placeRepairDownload();
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("VEMO/VEMO.wexa has a wrong signature")) << run.log;
    EXPECT_TRUE(handoff().isMap());  // the repaired, signed module runs
}

}  // namespace
