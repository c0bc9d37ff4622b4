/*
 * Runs the launcher program against a local update server and follows it from the first
 * installation to the hand-off to the client module. A test packs an archive, may publish
 * versions, runs the program and then reads what is left behind: the log, the documents folder,
 * the server's requests and the bridge the client recorded. The documents folder lasts from run to
 * run within a test, and the tests with several runs build on that. One version appears in three
 * forms: 1025 in main.conf is 2.0.25 in messages and v=25 in the query.
 */
#include <gtest/gtest.h>

#include "tests/e2e/launcher/RoadFixture.h"

namespace {

using launcher_tests::RoadFixture;

class LauncherRoadTest : public RoadFixture {};

TEST_F(LauncherRoadTest, FirstInstallationAppliesVersionsOldestFirstAndHandsOff) {
    packageApp(clientArchive());
    // The archive brings one.txt as "lesson one", so the revised text can only come from this
    // update, applied after the installation.
    publish(26, {{"VEMO/lessons/two.txt", "lesson two"}, {"VEMO/lessons/one.txt", "lesson one, revised"}});
    publish(27, {{"VEMO/lessons/three.txt", "lesson three"}});

    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("[Main] exit announced; quitting")) << run.log;
    EXPECT_TRUE(run.logged("[Main] 开始解压"));
    EXPECT_TRUE(run.logged("[Main] 当前版本: 2.0.25"));
    EXPECT_TRUE(run.logged("[Main] 正在下载中..."));
    EXPECT_TRUE(run.logged("[Main] 更新完毕，当前版本号: 2.0.27"));
    EXPECT_EQ(readDoc("VEMO/lessons/one.txt"), "lesson one, revised");
    EXPECT_EQ(readDoc("VEMO/lessons/three.txt"), "lesson three");
    EXPECT_NE(readDoc("VEMO/main.conf").find("<ver>1027</ver>"), std::string::npos);
    EXPECT_TRUE(docExists("VEMO.zip"));

    const std::string requests = serverLog();
    const auto query = requests.find("GET /vado/?v=25&appid=12 200");
    const auto first = requests.find("GET /vidaroda/12/26/update.zip 200");
    const auto second = requests.find("GET /vidaroda/12/27/update.zip 200");
    ASSERT_NE(query, std::string::npos) << requests;
    // A missing request gives npos, the largest value, which passes as the right side of a
    // less-than. The chain catches a missing first request in the next line, but a missing second
    // one only in the last check.
    EXPECT_LT(query, first);
    EXPECT_LT(first, second);
    EXPECT_NE(second, std::string::npos);

    const auto bridge = handoff();
    // Without a hand-off the bridge is null, and the field checks below would say little.
    ASSERT_TRUE(bridge.isMap());
    EXPECT_EQ(bridge.get("DocumentUrl").toString(), "VEMO");
    EXPECT_EQ(bridge.get("DocAppId").toInt(), 12);
    EXPECT_FALSE(bridge.get("bLocal").toBool());
    EXPECT_EQ(bridge.get("napath").toString(), docs().string() + "/");
    // The client records objects by class name, so this shows which class the launcher passed as
    // father.
    EXPECT_EQ(bridge.get("father").toString(), "object:Main");
    EXPECT_EQ(bridge.get("ShowToast").toString(), "function");
}

TEST_F(LauncherRoadTest, SecondRunWithNothingNewReinstallsEqualVersionsOnly) {
    packageApp(clientArchive());
    ASSERT_EQ(runVemo(20'000).exitCode, 0);
    // Installed 1025 equals packaged 1025: installed again, then the update runs.
    std::filesystem::remove(docs() / "VEMO/lessons/one.txt");
    const Run again = runVemo(20'000);
    EXPECT_TRUE(again.logged("[Main] 开始解压"));
    // Nothing has been published, so only unpacking the archive again can bring this file back.
    EXPECT_EQ(readDoc("VEMO/lessons/one.txt"), "lesson one");
}

TEST_F(LauncherRoadTest, InstalledNewerVersionSkipsTheInstall) {
    packageApp(clientArchive());
    ASSERT_EQ(runVemo(20'000).exitCode, 0);
    publish(26, {{"VEMO/lessons/two.txt", "lesson two"}});
    ASSERT_EQ(runVemo(20'000).exitCode, 0);  // installed ver is now 1026
    // The deleted file is the marker: a new installation would restore it. With 1026 installed and
    // 1025 packaged it must stay missing.
    std::filesystem::remove(docs() / "VEMO/lessons/one.txt");
    const Run third = runVemo(20'000);
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_FALSE(third.logged("开始解压"));
    EXPECT_TRUE(third.logged("[Main] 当前版本: 2.0.26"));
    EXPECT_FALSE(docExists("VEMO/lessons/one.txt"));
    // The update query still runs when the installation is skipped, now from 1026 - 1000 = 26.
    EXPECT_NE(serverLog().find("GET /vado/?v=26&appid=12 200"), std::string::npos);
}

TEST_F(LauncherRoadTest, LegacyVersionIsRewrittenAndQueriedAsItsRelativeVersion) {
    // The archive's conf holds the old form 1.7.25, while the conf packaged beside it says 1000.
    packageApp(clientArchive("1.7.25"), "1000");
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(serverLog().find("GET /vado/?v=25&appid=12 200"), std::string::npos) << serverLog();
    // Nothing is published in this test, so the new number comes from rewriting 1.7.25 as 1000 +
    // 25, not from an update.
    EXPECT_NE(readDoc("VEMO/main.conf").find("<ver>1025</ver>"), std::string::npos);
}

TEST_F(LauncherRoadTest, DebugFlagStandsBeforeTheAppIdAndBringsTestVersions) {
    // The extra element goes into both conf files of the archive; the version below is published
    // with --debug to match.
    packageApp(clientArchive("1025", "<versionDebug>1</versionDebug>"));
    publish(26, {{"VEMO/lessons/debug.txt", "for testers"}}, {"--debug"});
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    // The search holds the whole query, so the order of the parameters is checked as well.
    EXPECT_NE(serverLog().find("GET /vado/?v=25&debug=1&appid=12 200"), std::string::npos) << serverLog();
    EXPECT_EQ(readDoc("VEMO/lessons/debug.txt"), "for testers");
}

TEST_F(LauncherRoadTest, FailingServiceSwitchesToTheBackupAndTheBridgeSaysSo) {
    // main.conf names a service that is not there; mainlocal.conf the real one.
    auto archive = clientArchive();
    // Entries are replaced by position: clientArchive puts the folder at 0, main.conf at 1 and
    // mainlocal.conf at 2. Changing that order would break this test without a compile error.
    archive[1].second = clientConf("1025", "http://127.0.0.1:1/vado/");
    archive[2].second = clientConf("1025", base() + "/vado/");
    packageApp(archive);
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("[Main] 版本更新失败，请尝试重新连接或重新安装客户端!"));
    EXPECT_TRUE(run.logged("[Main] 正在更换备用服务器......"));
    EXPECT_TRUE(handoff().get("bLocal").toBool());
}

TEST_F(LauncherRoadTest, ThreeErrorsStopWithTheMessageAndNoHandOff) {
    auto archive = clientArchive();
    archive[1].second = clientConf("1025", "http://127.0.0.1:1/vado/");
    archive[2].second = clientConf("1025", base() + "/nothing-here/");  // 404: an error too
    packageApp(archive);
    // No client gets to announce an exit, so the run lasts its full time; three seconds keep the
    // test short.
    const Run run = runVemo(3'000);
    EXPECT_EQ(run.exitCode, 0);  // the run ends by --run-for
    EXPECT_TRUE(run.logged("[Main] update failed three times; stopping")) << run.log;
    // The client writes the record as soon as it receives the bridge, so null means the hand-off
    // did not take place.
    EXPECT_TRUE(handoff().isNull());
    EXPECT_FALSE(run.logged("exit announced"));
}

TEST_F(LauncherRoadTest, NewLauncherModuleLeadsToTheInstallerAndQuits) {
    packageApp(clientArchive());
    publish(26, {{"VEMO/Main.so", "a launcher module"}});  // packed as Main.so.zip
    const auto started = std::chrono::steady_clock::now();
    // No browser is started from the test: there is no opener on the path.
    const Run run = runVemo(30'000, false, {"PATH=/nonexistent"});
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("[Main] 当前版本: 2.0.25 ,请下载最新版本!")) << run.log;
    // The first and the last step of the countdown stand for the whole of it.
    for (const char* text : {"正在为您打开下载 - 3秒", "正在为您打开下载 - 0秒"}) EXPECT_TRUE(run.logged(text)) << text;
    EXPECT_TRUE(run.logged("[Main] opening the installer " + base() + "/demo/down/vemo_sp.apk"));
    EXPECT_LT(elapsed, std::chrono::seconds(30));  // it quit on its own, not at the end of --run-for
    EXPECT_TRUE(handoff().isNull());
}

TEST_F(LauncherRoadTest, MissingClientModuleIsRepairedFromTheDownloadEndpoint) {
    // The false leaves out both the module and its signature.
    packageApp(clientArchive("1025", "", false));
    placeRepairDownload();
    const Run run = runVemo(20'000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.logged("[Main] toast: 主文件丢失，正在前往服务器下载……VEMO/VEMO.wexa")) << run.log;
    EXPECT_TRUE(run.logged("[Main] toast: 主文件已重置，正在重新加载……VEMO/VEMO.wexa"));
    // The server offers the module as VEMO.so, while the documents folder holds it as VEMO.wexa.
    EXPECT_NE(serverLog().find("GET /download/VEMO.so 200"), std::string::npos);
    EXPECT_TRUE(handoff().isMap());
    // The archive had no signature file, so this one must have come with the repair.
    EXPECT_TRUE(docExists("VEMO/VEMO.wexa.sig"));
}

TEST_F(LauncherRoadTest, RepairWithoutDownloadEndsWithTheFailureToast) {
    packageApp(clientArchive("1025", "", false));
    // Nothing was placed for download, so the repair has nothing to fetch. No client will end the
    // run, hence the short time.
    const Run run = runVemo(3'000);
    EXPECT_TRUE(run.logged("[Main] toast: 修复失败，请卸载APP重新安装")) << run.log;
    EXPECT_TRUE(handoff().isNull());
}

}  // namespace
