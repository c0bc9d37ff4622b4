#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "launcher/HotUpdate.h"
#include "launcher/Main.h"
#include "platform/core/Error.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/gfx/PixelBuffer.h"
#include "tests/launcher/main/LauncherFixture.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using launcher_tests::LauncherFixture;
using launcher_tests::TestArchive;

class MainTest : public LauncherFixture {
protected:
    // The expected texts appear in the log in this order (others may stand between them).
    ::testing::AssertionResult shownInOrder(const std::vector<std::string>& expected) {
        // Takes one snapshot of the status lines and walks through it once, so lines logged after
        // this point do not count.
        const auto lines = statuses();
        auto at = lines.begin();
        for (const auto& text : expected) {
            at = std::find(at, lines.end(), text);
            if (at == lines.end()) return ::testing::AssertionFailure() << "not shown in order: " << text;
            // Stepping past the match makes a text that is expected twice need two separate lines;
            // the test with three update errors relies on this.
            ++at;
        }
        return ::testing::AssertionSuccess();
    }
    // Needs the hand-off to have happened, since mainRoot() is null before it.
    platform::Value bridge() const { return main_->mainRoot()->get("bridge"); }
};

TEST_F(MainTest, FirstInstallationUpdatesAndHandsOff) {
    standardApp();
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));

    // The version shown comes from the number in main.conf: 1025 appears as 2.0.25.
    EXPECT_TRUE(shownInOrder({"开始解压", "解压完毕,正在检查更新...", "正在检查更新……", "当前版本: 2.0.25",
                              "更新完毕，当前版本号: 2.0.25"}));
    EXPECT_EQ(docs().readText("VEMO/lessons/one.txt"), "lesson one");
    EXPECT_TRUE(docs().exists("VEMO.zip"));
    EXPECT_EQ(main_->documentUrl(), "VEMO");
    EXPECT_EQ(main_->docAppId(), 12);

    // The module's display is on the stage above the launcher; the loading screen is gone.
    auto& stage = stage_->stage();
    const auto root = std::dynamic_pointer_cast<platform::DisplayObject>(main_->mainRoot());
    ASSERT_TRUE(root);
    // The root is a child of the stage beside the launcher, not inside it, so the two indices can
    // be compared.
    EXPECT_GT(stage.getChildIndex(*root), stage.getChildIndex(*main_));
    EXPECT_EQ(main_->loadingScreen(), nullptr);
    EXPECT_EQ(main_->numChildren(), 1);  // the status label alone
    EXPECT_FALSE(main_->mainRoot()->get("mainInfoOnStage").toBool());  // MainInfo came first

    const platform::Value b = bridge();
    ASSERT_TRUE(b.isMap());
    EXPECT_EQ(b.get("napath").toString(), docs_.path().string() + "/");
    // rfind with position 0 can match at the very start alone, which makes this a test for the
    // prefix.
    EXPECT_EQ(b.get("path").toString().rfind("file://", 0), 0u);
    EXPECT_EQ(b.get("path").toString().back(), '/');
    // Both sides must be pointers to Object for the comparison, hence the cast. The module gets
    // the launcher itself as father, not a copy.
    EXPECT_EQ(b.get("father").asObject(), std::static_pointer_cast<platform::Object>(main_));
    EXPECT_EQ(b.get("DocumentUrl").toString(), "VEMO");
    EXPECT_EQ(b.get("DocAppId").toInt(), 12);
    // False because the first update service answered and the backup was not needed.
    EXPECT_FALSE(b.get("bLocal").toBool());
    EXPECT_TRUE(b.get("bReadyGeTui").toBool());
    for (const char* op : {"ShowToast", "VideoRecord", "VideoRecordHD", "VideoPlay", "Vibrator", "CameraHD"})
        EXPECT_TRUE(b.get(op).isFunction()) << op;
}

TEST_F(MainTest, BridgeOperationsReachTheNativeFunctionsWithTheirDefaults) {
    standardApp();
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    // Drops the calls made while starting, so the list below holds just those of this test.
    fake_.clearCalls();
    const platform::Value b = bridge();
    // Arguments left out must arrive as defaults: 0 for the toast, 60 for VideoRecord, 1 for the
    // vibrator and 15 for the camera. The 30 given to VideoRecordHD must pass unchanged.
    b.get("ShowToast").call({"hi"});
    b.get("VideoRecord").call({"/v.mp4"});
    b.get("VideoRecordHD").call({"/hd.mp4", 30});
    b.get("VideoPlay").call({"http://video"});
    b.get("Vibrator").call({});
    b.get("CameraHD").call({"/c.jpg"});
    const platform::Value father = b.get("father");
    // These two are called on the launcher by name, and they pass no arguments to the native side.
    father.asObject()->call("DeviceScreenShot");
    father.asObject()->call("DeviceStarGeTuiService");

    const std::vector<platform::testing::FakeExtension::Call> expected = {
        {"Star_Show_Toast", {std::string("hi"), 0}},
        {"Star_Video_Record", {std::string("/v.mp4"), 60}},
        {"Star_Video_Record_HD", {std::string("/hd.mp4"), 30}},
        {"Star_Video_Play", {std::string("http://video")}},
        {"Star_Vibrator", {1}},
        {"Star_CameraHD", {std::string("/c.jpg"), 15}},
        {"Star_ScreenShotStar", {}},
        {"Star_PushNotification", {}},
    };
    // Comparing the whole list checks the order and the number of calls as well as their
    // arguments.
    EXPECT_EQ(fake_.calls(), expected);
}

// Pairs the version already in the documents directory with whether the packaged archive is
// expected to be unpacked over it.
struct InstalledVersion {
    const char* installed;
    bool installs;
};

// gtest finds this function by the type of its argument and uses it in messages; without it the
// struct would be printed as raw bytes.
void PrintTo(const InstalledVersion& v, std::ostream* os) { *os << "installed " << v.installed; }

class VersionComparisonTest : public MainTest, public ::testing::WithParamInterface<InstalledVersion> {};

TEST_P(VersionComparisonTest, DecidesTheInstall) {
    standardApp();
    docs().writeText("VEMO/main.conf", clientConf(GetParam().installed));
    // Marks the earlier copy: an install puts "lesson one" back, while a kept copy still has this
    // text.
    docs().writeText("VEMO/lessons/one.txt", "changed by the user");
    // An installed newer copy keeps its own module; give it a valid one.
    docs().writeFile("VEMO/VEMO.wexa", clientModule());
    docs().writeText("VEMO/VEMO.wexa.sig", sign(clientModule()));
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_EQ(docs().readText("VEMO/lessons/one.txt"), GetParam().installs ? "lesson one" : "changed by the user");
    EXPECT_EQ(logged("[Main] 开始解压"), GetParam().installs);
    // The launcher still reports the version it found, even after a reinstall: with 1020 installed
    // and 1025 packaged, this stays 1020.
    EXPECT_EQ(main_->docMainVer(), std::stoi(GetParam().installed));
}

// Packaged 1025: equal and older installed versions reinstall, a newer one is kept.
INSTANTIATE_TEST_SUITE_P(Installed, VersionComparisonTest,
                         ::testing::Values(InstalledVersion{"1025", true}, InstalledVersion{"1020", true},
                                           InstalledVersion{"1030", false}),
                         [](const ::testing::TestParamInfo<InstalledVersion>& info) {
                             // gtest accepts letters, digits and underscores in these names, so
                             // the version follows a plain word, as in Ver1025.
                             return std::string("Ver") + info.param.installed;
                         });

TEST_F(MainTest, NothingHappensUntilThePermissionIsGranted) {
    standardApp();
    permissionAnswer_ = "denied";
    launch();
    // Gives the launcher time to do something wrong; without the permission there must be no
    // loading screen, no label and no copy of the archive.
    settle();
    EXPECT_EQ(main_->loadingScreen(), nullptr);
    EXPECT_EQ(main_->numChildren(), 0);
    EXPECT_FALSE(docs().exists("VEMO.zip"));
    EXPECT_TRUE(logged("permission answer \"denied\""));
}

TEST_F(MainTest, ThreeUpdateErrorsStopWithTheMessageAfterTwoBackupAttempts) {
    standardApp();
    // Each service answers with an error code. The first error leads to the backup service, the
    // second asks the backup again and the third ends the attempts, hence one request to /vado/
    // and two to /backup/vado/.
    replyUpdates(R"({"code":-1})");
    replyUpdates(R"({"code":-2})", "/backup/vado/");
    launch();
    ASSERT_TRUE(runUntil([this] { return main_->errorTimes() == 3; }));
    // The count reaches 3 before it is certain that nothing follows. Settling gives a fourth
    // request or a hand-off the chance to show itself.
    settle();
    EXPECT_FALSE(handedOff());
    EXPECT_TRUE(main_->bLocal());
    EXPECT_EQ(shown(), "版本更新失败，请尝试重新连接或重新安装客户端!");
    EXPECT_EQ(server_.requestCount("/vado/"), 1u);
    EXPECT_EQ(server_.requestCount("/backup/vado/"), 2u);
    EXPECT_TRUE(shownInOrder({"版本更新失败，请尝试重新连接或重新安装客户端!", "正在更换备用服务器......",
                              "版本更新失败，请尝试重新连接或重新安装客户端!", "正在更换备用服务器......",
                              "版本更新失败，请尝试重新连接或重新安装客户端!"}));
    // The message stays on the loading screen.
    const auto tips = main_->loadingScreen()->get("TipsInfo").as<platform::TextField>();
    ASSERT_TRUE(tips);
    EXPECT_EQ(tips->text(), "版本更新失败，请尝试重新连接或重新安装客户端!");
}

TEST_F(MainTest, BackupServiceThatAnswersLeadsToAHandOffWithBLocal) {
    standardApp();
    server_.serveStatus("/vado/", 503);
    // A code of 0 without any data is a good answer that lists no updates, so the launcher goes
    // on. The single error counted is the 503 of the first service.
    replyUpdates(R"({"code":0})", "/backup/vado/");
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_EQ(main_->errorTimes(), 1);
    // bLocal stays set after the backup has answered, so the module can tell which service was
    // used.
    EXPECT_TRUE(bridge().get("bLocal").toBool());
}

TEST_F(MainTest, NewLauncherModuleCountsDownToTheInstallerAndQuits) {
    standardApp();
    replyUpdates(R"({"code":0,"data":[{"ver":26,"list":["Main.so.zip"]}]})");
    // The archive holds nothing but a small text file, so it is the listed name Main.so.zip that
    // starts the countdown, not what is inside.
    server_.serve("/vidaroda/12/26/Main.so.zip", TestArchive::make({{"VEMO/new.txt", "new"}}));
    launch();
    ASSERT_TRUE(runUntil([this] { return shown() == "当前版本: 2.0.25 ,请下载最新版本!"; }));
    // Each advance of 1000 ms is one tick. Ticks 1 and 2 leave the version message in place, tick
    // 3 shows 6 - 3 = 3 seconds, and tick 6 shows 0 and asks the loop to quit.
    for (int tick = 1; tick <= 6; ++tick) {
        advance(1000);
        if (tick >= 3) EXPECT_EQ(shown(), "正在为您打开下载 - " + std::to_string(6 - tick) + "秒");
        else EXPECT_EQ(shown(), "当前版本: 2.0.25 ,请下载最新版本!");
    }
    EXPECT_TRUE(loop().quitRequested());
    EXPECT_EQ(loop().exitCode(), 0);
    // The comparison ends after "0.", so whatever follows in the ver value is left open.
    EXPECT_TRUE(logged("[Browser] opening " + server_.url("/demo/down/vemo_sp.apk") + "?ver=0."));
    EXPECT_TRUE(logged("Cache-Control: no-cache,must-revalidate"));
    EXPECT_FALSE(handedOff());
}

// A listed file that cannot be fetched is an update failure, not a skipped file: its
// version stays unwritten and the backup service is asked.
TEST_F(MainTest, FailedDownloadOfAListedFileIsAnUpdateError) {
    standardApp();
    replyUpdates(R"({"code":0,"data":[{"ver":26,"list":["Main.so.zip"]}]})");
    // The name is the one that starts the countdown in the test before, but here it cannot be
    // fetched, so no countdown may begin.
    server_.serveStatus("/vidaroda/12/26/Main.so.zip", 404);
    // The backup lists no files, which lets the launcher finish with the version it has.
    replyUpdates(R"({"code":0,"data":[]})", "/backup/vado/");
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_EQ(main_->errorTimes(), 1);
    EXPECT_TRUE(main_->bLocal());
    // value_or turns a missing file into an empty text, so the check fails in the normal way
    // instead of reading an empty optional.
    EXPECT_NE(docs().readText("VEMO/main.conf").value_or("").find("<ver>1025</ver>"), std::string::npos);
}

TEST_F(MainTest, ClientIdBeforeTheHandOffGivesTheErrorToastAndAfterItIsForwarded) {
    standardApp();
    permissionAnswer_ = "";  // keep the launcher waiting
    launch();
    // No module is there to take the id yet, so the user gets the toast with error number 1.
    fake_.report("Received_Getui_ClientId", "cid-1");
    settle();
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, int>>{{"错误Id:1", 0}}));

    fake_.report("Received_Permission_Status", "granted");
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    fake_.report("Received_Getui_ClientId", "cid-2");
    fake_.report("Received_Url", "/videos/1.mp4");
    // The root notes each forwarded call as the function name, a bar and the value. Waiting for
    // exactly two shows that cid-1 was not kept and delivered later.
    ASSERT_TRUE(runUntil([this] { return main_->mainRoot()->get("calls").asList().size() == 2; }));
    const auto calls = main_->mainRoot()->get("calls").asList();
    EXPECT_EQ(calls[0].toString(), "Received_Getui_ClientId|cid-2");
    EXPECT_EQ(calls[1].toString(), "Received_Url|/videos/1.mp4");
    // Still the one toast from before the hand-off, so forwarding cid-2 raised no error.
    EXPECT_EQ(toasts().size(), 1u);
}

TEST_F(MainTest, ExitOnTheStageQuitsWithZero) {
    standardApp();
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    // A listener the module registers on the launcher hears the stage.
    int heard = 0;
    main_->call("addEventListener", {"exit", platform::Value([&heard](const platform::ValueList&) { ++heard; })});
    main_->mainRoot()->call("announceExit");
    // The loop is not run between announceExit and these checks, so both the quit request and the
    // listener must happen within the call itself.
    EXPECT_TRUE(loop().quitRequested());
    EXPECT_EQ(loop().exitCode(), 0);
    EXPECT_EQ(heard, 1);
}

// Registered through the dispatcher's own interface, a listener on `father` lands on the
// stage, and the launcher answers for the stage's listeners.
TEST_F(MainTest, ListenersOnTheLauncherAreTheStagesThroughTheBaseInterface) {
    standardApp();
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    platform::NotificationSource& father = *main_;
    EXPECT_FALSE(father.hasEventListener("ping"));
    EXPECT_FALSE(father.willTrigger("ping"));
    int heard = 0;
    const auto id = father.addEventListener("ping", [&heard](platform::Event&) { ++heard; }, true, 5);
    EXPECT_TRUE(stage_->stage().hasEventListener("ping"));
    EXPECT_TRUE(father.hasEventListener("ping"));
    EXPECT_TRUE(father.willTrigger("ping"));
    stage_->stage().dispatch("ping");
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(father.removeEventListener(id));
    EXPECT_FALSE(father.removeEventListener(id));
    EXPECT_FALSE(stage_->stage().hasEventListener("ping"));
    stage_->stage().dispatch("ping");
    EXPECT_EQ(heard, 1);
}

TEST_F(MainTest, ResultsBeforeTheHandOffAreSilentExceptTheScreenshotToast) {
    standardApp();
    permissionAnswer_ = "";
    launch();
    // The video address is dropped without a toast before the hand-off, while the screenshot
    // address is shown with code 1.
    fake_.report("Received_Url", "/videos/early.mp4");
    fake_.report("Received_ScreenShot_Url", "/shots/1.png");
    settle();
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, int>>{{"截图地址：/shots/1.png", 1}}));

    fake_.report("Received_Permission_Status", "granted");
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    fake_.report("Received_ScreenShot_Url", "/shots/2.png");
    ASSERT_TRUE(runUntil([this] { return !main_->mainRoot()->get("calls").asList().empty(); }));
    // The list holds the second screenshot alone, so neither of the early results was stored for
    // the module.
    EXPECT_EQ(main_->mainRoot()->get("calls").asList(),
              platform::ValueList{platform::Value("Received_ScreenShot_Url|/shots/2.png")});
    // After the hand-off a screenshot result is both forwarded and shown as a toast.
    EXPECT_EQ(toasts().back(), (std::pair<std::string, int>{"截图地址：/shots/2.png", 1}));
}

// The launcher's own device members, as a module calls them through `father`.
TEST_F(MainTest, DeviceMembersOfFatherTakeTheirDefaults) {
    standardApp();
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    fake_.clearCalls();
    const auto father = bridge().get("father").asObject();
    // Each row names the member called on father, the arguments given, the native function
    // expected and the arguments that must reach it. Where a member has two rows, the second gives
    // the value that the first leaves to the default, as with 15 and 3 for the camera.
    const struct {
        const char* member;
        platform::ValueList args;
        const char* native;
        platform::ExtensionArguments passed;
    } cases[] = {
        {"DeviceToast", {"hi"}, "Star_Show_Toast", {std::string("hi"), 0}},
        {"DeviceToast", {"long", 1}, "Star_Show_Toast", {std::string("long"), 1}},
        {"DeviceVideoPlay", {"http://v"}, "Star_Video_Play", {std::string("http://v")}},
        {"DeviceVideoRecord", {"/a.mp4"}, "Star_Video_Record", {std::string("/a.mp4"), 60}},
        {"DeviceVideoRecordHD", {"/b.mp4"}, "Star_Video_Record_HD", {std::string("/b.mp4"), 60}},
        {"DeviceVibrator", {}, "Star_Vibrator", {1}},
        {"DeviceCameraSys", {"/c.jpg"}, "Star_CameraHD", {std::string("/c.jpg"), 15}},
        {"DeviceCameraSys", {"/d.jpg", 3}, "Star_CameraHD", {std::string("/d.jpg"), 3}},
    };
    for (const auto& c : cases) {
        // Adds the member's name to a failure message, since the checks are the same lines for
        // each row.
        SCOPED_TRACE(c.member);
        // Cleared per row so that the count of exactly one call holds for this member alone.
        fake_.clearCalls();
        father->call(c.member, c.args);
        ASSERT_EQ(fake_.calls().size(), 1u);
        EXPECT_EQ(fake_.calls()[0].function, c.native);
        EXPECT_EQ(fake_.calls()[0].args, c.passed);
    }
}

TEST_F(MainTest, CreateFileFailsForAnImageItCannotEncodeOrWrite) {
    standardApp();
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    platform::PixelBuffer released(4, 4);
    // A released buffer has no pixels left to encode. The call must throw and leave no file behind
    // under the target name.
    released.release();
    EXPECT_THROW(main_->createFile("VEMO/shots/released.jpg", released), platform::Error);
    EXPECT_FALSE(docs().exists("VEMO/shots/released.jpg"));
    const platform::PixelBuffer image(4, 4);
    EXPECT_THROW(main_->createFile("VEMO/lessons", image), platform::Error);  // a folder is there
    // The failed write must not have replaced the folder or touched what is in it.
    EXPECT_EQ(docs().readText("VEMO/lessons/one.txt"), "lesson one");
    // Called by name without an image, the operation throws as well instead of writing an empty
    // file.
    EXPECT_THROW(bridge().get("father").asObject()->call("CreateFile", {"VEMO/x.jpg"}), platform::Error);
}

TEST_F(MainTest, RootWithoutMainInfoIsShownAllTheSame) {
    // Must be set before standardApp(), which builds the install archive from it.
    module_ = clientModule(PLAIN_CLIENT_MODULE);
    standardApp();
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    const auto root = std::dynamic_pointer_cast<platform::DisplayObject>(main_->mainRoot());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "plainClient");
    // The root becomes a child of the stage even though it has no MainInfo to run.
    EXPECT_EQ(root->parent(), &stage_->stage());
    // Forwarding to a root without `call` fails quietly for videos, with the toast for ids.
    fake_.report("Received_Url", "/v.mp4");
    fake_.report("Received_Getui_ClientId", "cid");
    // The video result was reported first, so once the toast for the id is there, a toast for the
    // video would show up in the list too. Error number 2 stands for a root that cannot take the
    // call, where 1 meant no root yet.
    ASSERT_TRUE(runUntil([this] { return !toasts().empty(); }));
    settle();
    EXPECT_EQ(toasts(), (std::vector<std::pair<std::string, int>>{{"错误Id:2", 0}}));
}

// Settings written on lines of their own are read without the white space around them.
TEST_F(MainTest, IndentedTextSettingsAreTrimmed) {
    // Set before standardApp() so that the install archive carries this text as the client's
    // main.conf.
    installedConf_ = "<config>\n <appid>\n  12\n </appid>\n <ver>1025</ver>\n <updateURL>\n   " + server_.url("/vado/") +
                     "\n </updateURL>\n</config>";
    standardApp();
    // Written after standardApp() so that it replaces the standard packaged settings. The key is
    // indented as well, and the signature check before the hand-off depends on it.
    app().writeText("main.conf", "<config>\n  <documentsUrl>\n    VEMO\n  </documentsUrl>\n  <appid> 12 </appid>\n"
                                 "  <ver>1025</ver>\n  <publicKey>\n    " + keys_.publicKey +
                                 "\n  </publicKey>\n</config>");
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_EQ(main_->documentUrl(), "VEMO");
    EXPECT_EQ(main_->errorTimes(), 0);
    // The query shows both numbers without white space, and the version as 1025 - 1000 = 25. That
    // the request arrived at all shows that the address was trimmed too.
    EXPECT_EQ(server_.requests().front().query, "v=25&appid=12");
}

// One way to spoil the prepared application directory, with the exact message the launcher must
// then show.
struct SpoiltInput {
    const char* name;
    std::function<void(MainTest&)> spoil;
    const char* status;
};

void PrintTo(const SpoiltInput& input, std::ostream* os) { *os << input.name; }

class UnreadableInputTest : public MainTest, public ::testing::WithParamInterface<SpoiltInput> {};

TEST_P(UnreadableInputTest, ShowsAMessageInsteadOfHanging) {
    standardApp();
    // Runs between standardApp() and launch(), so it changes a complete set-up and the launcher
    // meets the damage on its first read.
    GetParam().spoil(*this);
    launch();
    ASSERT_TRUE(runUntil([this] { return shown() == GetParam().status; }));
    settle();
    EXPECT_FALSE(handedOff());
    // None of these inputs may leave a partly installed client, and the configuration is the file
    // that would mark one.
    EXPECT_FALSE(docs().exists("VEMO/main.conf"));
    // From the documents directory, VEMO/../../escaped.txt goes into VEMO, up twice, and so ends
    // beside the documents directory, which is where this looks.
    EXPECT_FALSE(std::filesystem::exists(docs_.path().parent_path() / "escaped.txt"));
}

// Each lambda damages a single input and each case has its own message, so the user can tell a
// missing archive from a broken one. The broken one begins with the letters PK, so looking at the
// start of the file is not enough to detect it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, UnreadableInputTest,
    ::testing::Values(
        SpoiltInput{"NoMainConf", [](MainTest& t) { t.app().remove("main.conf"); },
                    "配置文件 main.conf 无法读取，请重新安装客户端!"},
        SpoiltInput{"NoArchive", [](MainTest& t) { t.app().remove("VEMO.zip"); },
                    "安装包 VEMO.zip 无法读取，请重新安装客户端!"},
        SpoiltInput{"BrokenArchive", [](MainTest& t) { t.app().writeText("VEMO.zip", "PK but no zip"); },
                    "安装包已损坏，请重新安装客户端!"},
        SpoiltInput{"EscapingEntry", [](MainTest& t) { t.writeInstallArchive({{"VEMO/../../escaped.txt", "out"}}); },
                    "安装包含有不安全的文件路径，已拒绝安装!"}),
    [](const ::testing::TestParamInfo<SpoiltInput>& info) { return std::string(info.param.name); });

TEST_F(MainTest, MissingLoadingScreenFallsBackToTheStatusLabel) {
    standardApp();
    // Without this module the launcher logs the fact and carries on; it is a help to the user, not
    // a condition for starting.
    app().remove("Upgrade.so");
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    EXPECT_TRUE(logged("loading screen unavailable"));
    ASSERT_TRUE(main_->statusLabel());
    EXPECT_EQ(main_->statusLabel()->text(), "更新完毕，当前版本号: 2.0.25");
    EXPECT_EQ(main_->statusLabel()->y(), 750);
    // The label is centred anew for the text it shows: the space left on the 1280 wide stage is
    // cut to an int and halved, as for the empty label.
    const double expectedX = static_cast<int>(1280 - main_->statusLabel()->textWidth()) >> 1;
    EXPECT_EQ(main_->statusLabel()->x(), expectedX);
}

TEST_F(MainTest, FileOperationsOfFather) {
    standardApp();
    launch();
    ASSERT_TRUE(runUntil([this] { return handedOff(); }));
    // The zero and the 255 would not survive if the data were handled as text.
    const platform::Bytes bytes{1, 2, 3, 0, 255};
    EXPECT_TRUE(main_->saveByteArray("VEMO/data/blob.bin", bytes));
    EXPECT_EQ(main_->readByteArray("VEMO/data/blob.bin"), bytes);
    // An absolute path to the same file is accepted as well as one relative to the documents
    // directory.
    EXPECT_EQ(main_->readByteArray(docs_.file("VEMO/data/blob.bin").string()), bytes);
    // A file that does not exist gives an empty optional, not an empty array and not an exception.
    EXPECT_FALSE(main_->readByteArray("VEMO/none.bin"));

    server_.serve("/text.txt", std::string("文本"));
    std::vector<std::string> texts;
    main_->loadFile(server_.url("/text.txt"), [&texts](const std::string& t) { texts.push_back(t); });
    // A failed load must not call back at all, so a text beginning with "fail:" would reveal it.
    // The settling below leaves time for that.
    main_->loadFile(server_.url("/missing.txt"), [&texts](const std::string& t) { texts.push_back("fail:" + t); });
    ASSERT_TRUE(runUntil([&texts] { return !texts.empty(); }));
    settle();
    EXPECT_EQ(texts, std::vector<std::string>{"文本"});

    platform::PixelBuffer image(8, 8, false, 0xFF336699);
    const std::string written = main_->createFile("VEMO/shots/a.jpg", image);
    // The caller passes a relative path and gets the full path of the written file back.
    EXPECT_EQ(written, docs_.file("VEMO/shots/a.jpg").string());
    const auto jpeg = docs().readFile("VEMO/shots/a.jpg");
    ASSERT_TRUE(jpeg && jpeg->size() > 2);
    // FF D8 is the marker that starts a JPEG file, so the picture was really encoded and not
    // stored as raw pixels.
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);

    // With the loading screen gone after the hand-off, the text goes to the launcher's own label.
    main_->updateLabel("hello");
    EXPECT_EQ(main_->statusLabel()->text(), "hello");
}

}  // namespace
