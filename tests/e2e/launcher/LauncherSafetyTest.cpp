#include <gtest/gtest.h>

#include "platform/io/AtomicFile.h"
#include "tests/e2e/launcher/RoadFixture.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using launcher_tests::RoadFixture;
using launcher_tests::TestArchive;

class LauncherSafetyTest : public RoadFixture {};

TEST_F(LauncherSafetyTest, UpdateWithAnEscapingEntryWritesNothingAndIsSkipped) {
    packageApp(clientArchive());
    placeServerFile("12/26/evil.zip", TestArchive::make({{"VEMO/planted.txt", "planted"},
                                                         {"../../outside.txt", "escaped"},
                                                         {"/tmp/absolute.txt", "absolute"}}));
    publish(27, {{"VEMO/lessons/ok.txt", "fine"}});
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("[HotUpdate] refused evil.zip")) << run.log;
    EXPECT_FALSE(docExists("VEMO/planted.txt"));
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
    module[module.size() / 3] ^= 0x11;
    platform::AtomicFile::write(docs() / "VEMO/VEMO.wexa", module);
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
    placeRepairDownload();
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("VEMO/VEMO.wexa has a wrong signature")) << run.log;
    EXPECT_TRUE(handoff().isMap());  // the repaired, signed module runs
}

}  // namespace
