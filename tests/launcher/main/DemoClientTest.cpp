#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/display/Stage.h"
#include "platform/host/HostSettings.h"
#include "platform/testing/InputInjector.h"
#include "plugin_sdk/PluginComponent.h"
#include "tests/launcher/main/LauncherFixture.h"
#include "toolkit/bitmapui/HxText.h"

namespace {

using launcher_tests::LauncherFixture;
using platform::Value;

// All plug-ins that go into the archive; install signs every one of them unless a test passes a
// shorter list.
const std::vector<std::string> kToolPlugins{"ConvexLens", "Protractor", "Piano"};

// Binary mode keeps images and plug-in code byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Centres of the layout's buttons, in stage coordinates.
constexpr double kToolY = 124;
// The close button shares the row of the tool buttons at kToolY; the exit button is in the row
// above.
constexpr double kLensX = 380, kProtractorX = 556, kPianoX = 732, kCloseX = 1170, kExitX = 1200, kExitY = 40;

// The classroom client VEMO.wexa handed off by the launcher, installed from an archive that
// carries its screen files and the plug-ins, signed or not as a test says. The client is
// used through its members only, as the launcher does.
class DemoClientTest : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        // The module must be set before standardApp, which packs it into the archive and signs it.
        module_ = clientModule(DEMO_CLIENT_MODULE);
        standardApp();
    }
    void TearDown() override {
        // Host settings are shared by the whole process, so a role or classroom set here would
        // otherwise reach the next test.
        platform::HostSettings::clear();
        LauncherFixture::TearDown();
    }

    // The archive with the screen files, every tool plug-in, and the signatures of those in signed.
    void install(const std::vector<std::string>& signedPlugins = kToolPlugins) {
        launcher_tests::TestArchive::Entries entries;
        for (const char* file : {"layouts/classroom.xml", "lang/zh_CN.txt", "ui/classroom.xml", "ui/classroom.png"})
            entries.push_back({std::string("VEMO/") + file, fileText(std::string(CLASSROOM_ASSETS) + "/" + file)});
        for (const auto& name : kToolPlugins) {
            const std::string code = fileText(std::string(PLUGIN_DIR) + "/" + name + ".so");
            entries.push_back({"VEMO/plugins/" + name + ".so", code});
            if (std::find(signedPlugins.begin(), signedPlugins.end(), name) != signedPlugins.end())
                entries.push_back({"VEMO/plugins/" + name + ".so.sig", sign(platform::Bytes(code.begin(), code.end()), name)});
        }
        entries.push_back({"VEMO/lessons/two.txt", "第二课：凸透镜成像\n正文"});
        writeInstallArchive(entries);
    }
    // Adds classroom settings to the packaged main.conf.
    void packagedClassroom(const std::string& settings) {
        std::string conf = *app().readText("main.conf");
        conf.insert(conf.find("</config>"), settings);
        app().writeText("main.conf", conf);
    }
    platform::Object& start() {
        launch();
        EXPECT_TRUE(runUntil([this] { return handedOff(); }));
        platform::Object& client = *main_->mainRoot();
        EXPECT_TRUE(runUntil([&client] { return client.get("ready").toBool(); }));
        return client;
    }
    static std::string text(const platform::Object& client, const char* field) {
        const auto shown = client.get(field).as<halvern::bitmapui::HxText>();
        return shown ? shown->text() : "<none>";
    }
    static bool open(platform::Object& client, const std::string& name) {
        return client.call("openPlugin", {Value(name)}).toBool();
    }
    static std::shared_ptr<platform::DisplayContainer> area(const platform::Object& client) {
        return client.get("pluginArea").as<platform::DisplayContainer>();
    }
    static std::string openName(const platform::Object& client) { return area(client)->get("openName").toString(); }
    void click(double x, double y) {
        platform::testing::InputInjector(stage_->stage()).click(x, y);
        settle();
    }
};

TEST_F(DemoClientTest, TheScreenShowsTheRoleTheClassroomAndTheLessonsFromTheInstalledFiles) {
    install();
    packagedClassroom("<classroomName>初二(3)班</classroomName><classroomRole>teacher</classroomRole>");
    platform::Object& client = start();
    EXPECT_EQ(text(client, "roleText"), "教师端 · 教室 初二(3)班");
    const auto lessons = client.get("lessonList").as<platform::DisplayContainer>();
    ASSERT_TRUE(lessons);
    ASSERT_EQ(lessons->numChildren(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<halvern::bitmapui::HxText>(lessons->getChildAt(0))->text(), "1. lesson one");
    EXPECT_EQ(std::dynamic_pointer_cast<halvern::bitmapui::HxText>(lessons->getChildAt(1))->text(),
              "2. 第二课：凸透镜成像");
}

TEST_F(DemoClientTest, TheCommandLineOverridesThePackagedRoleAndClassroom) {
    install();
    packagedClassroom("<classroomName>初二(3)班</classroomName><classroomRole>teacher</classroomRole>");
    // Both settings contradict the packaged conf, so the text below shows which source wins.
    platform::HostSettings::set("classroomRole", "student");
    platform::HostSettings::set("classroomName", "物理实验室");
    platform::Object& client = start();
    EXPECT_EQ(text(client, "roleText"), "学生端 · 教室 物理实验室");
}

TEST_F(DemoClientTest, TheToolBarOpensEachPlugInOneAtATimeFittedIntoTheArea) {
    install();
    platform::HostSettings::set("classroomRole", "teacher");
    platform::Object& client = start();
    const auto hosted = area(client);
    ASSERT_TRUE(hosted);
    const std::pair<double, const char*> tools[] = {{kLensX, "ConvexLens"}, {kProtractorX, "Protractor"}, {kPianoX, "Piano"}};
    // Nothing is closed between the clicks: opening the next tool must itself remove the one
    // before, which the child count of 1 checks.
    for (const auto& [x, name] : tools) {
        click(x, kToolY);
        EXPECT_EQ(openName(client), name);
        ASSERT_EQ(hosted->numChildren(), 1u) << "only the open plug-in is hosted";
        // Measured in the coordinates of the area, so any scaling or offset of the plug-in is
        // included. The half unit allows for rounding at the edges of 964 by 612.
        const platform::Rect bounds = hosted->getChildAt(0)->getBounds(hosted.get());
        EXPECT_LE(bounds.right(), 964 + 0.5) << name;
        EXPECT_LE(bounds.bottom(), 612 + 0.5) << name;
        EXPECT_TRUE(logged(std::string("plug-in ") + name + " opened as teacher"));
    }
    click(kCloseX, kToolY);
    EXPECT_EQ(openName(client), "");
    EXPECT_EQ(hosted->numChildren(), 0u);
}

TEST_F(DemoClientTest, AToolButtonShowsItsTipWhileThePointerIsOverIt) {
    install();
    platform::Object& client = start();
    const auto screen = dynamic_cast<platform::DisplayContainer*>(&client);
    ASSERT_TRUE(screen);
    const auto tip = std::dynamic_pointer_cast<platform::DisplayContainer>(screen->getChildByName("toolTip"));
    ASSERT_TRUE(tip);
    const auto tipText = std::dynamic_pointer_cast<halvern::bitmapui::HxText>(tip->getChildByName("tipText"));
    platform::testing::InputInjector input(stage_->stage());
    input.move(kPianoX, kToolY);
    settle();
    ASSERT_TRUE(tip->visible());
    EXPECT_EQ(tipText->text(), "钢琴键盘");
    EXPECT_GT(tip->x(), kPianoX) << "beside the pointer";
    input.move(kPianoX, 400);
    settle();
    EXPECT_FALSE(tip->visible());
}

TEST_F(DemoClientTest, APlugInThatAnnouncesCloseIsClosed) {
    install();
    platform::Object& client = start();
    ASSERT_TRUE(open(client, "Protractor"));
    EXPECT_TRUE(logged("plug-in Protractor opened as student"));
    EXPECT_EQ(text(client, "statusText"), "正在使用：量角器");
    area(client)->getChildAt(0)->dispatch(plugin_sdk::PluginComponent::CLOSE);
    settle();
    EXPECT_EQ(openName(client), "");
    EXPECT_TRUE(logged("plug-in Protractor closed"));
    EXPECT_EQ(text(client, "statusText"), "请从工具栏选择一个工具") << "nothing is in use any more";
}

// The status line names the tool in use by the name on its button, and tells a student
// in a classroom, whose tool bar opens nothing, that the teacher opens the tools.
TEST_F(DemoClientTest, TheStatusLineNamesToolsAsTheirButtonsDoAndTellsAStudentWhoOpensThem) {
    install();
    platform::HostSettings::set("classroomRole", "teacher");
    platform::Object& teacher = start();
    EXPECT_EQ(text(teacher, "statusText"), "请从工具栏选择一个工具");
    const std::pair<double, const char*> tools[] = {{kLensX, "凸透镜"}, {kProtractorX, "量角器"}, {kPianoX, "钢琴"}};
    for (const auto& [x, name] : tools) {
        click(x, kToolY);
        EXPECT_EQ(text(teacher, "statusText"), std::string("正在使用：") + name);
    }
    click(kCloseX, kToolY);
    EXPECT_EQ(text(teacher, "statusText"), "请从工具栏选择一个工具");
}

TEST_F(DemoClientTest, ALinkedStudentIsToldThatTheTeacherOpensTheTools) {
    install();
    // A broker nobody answers on: the student is linked, and waits for it.
    packagedClassroom("<classroomBroker>mqtt://127.0.0.1:1</classroomBroker><classroomName>demo</classroomName>"
                      "<classroomRole>student</classroomRole><classroomUser>student</classroomUser>");
    platform::Object& student = start();
    EXPECT_EQ(text(student, "statusText"), "工具由老师打开");
    click(kPianoX, kToolY);
    EXPECT_EQ(openName(student), "");
    EXPECT_EQ(text(student, "statusText"), "工具由老师打开");
}

TEST_F(DemoClientTest, APlugInWithoutAValidSignatureOrAPlainNameIsRefused) {
    install({"ConvexLens"});
    platform::Object& client = start();
    ASSERT_TRUE(open(client, "ConvexLens"));
    EXPECT_FALSE(open(client, "Piano"));
    EXPECT_TRUE(logged("plug-in Piano refused: plugins/Piano.so has no signature"));
    EXPECT_EQ(openName(client), "") << "the open plug-in was closed first";
    EXPECT_EQ(text(client, "statusText"), "钢琴 无法打开：插件未通过签名检查");
    // A signature made for other code does not hold.
    const auto lens = docs().readText("VEMO/plugins/ConvexLens.so.sig");
    docs().writeText("VEMO/plugins/Protractor.so.sig", *lens);
    EXPECT_FALSE(open(client, "Protractor"));
    EXPECT_TRUE(logged("plug-in Protractor refused: plugins/Protractor.so has a wrong signature"));
    for (const char* name : {"../ConvexLens", "", "plugins/ConvexLens"}) EXPECT_FALSE(open(client, name)) << name;
    EXPECT_TRUE(logged("refused: not a plug-in name"));
}

TEST_F(DemoClientTest, ASignedPlugInPutInAnotherOnesPlaceIsRefused) {
    install({"Protractor"});
    platform::Object& client = start();
    // The protractor and its own signature, copied over the piano: the signature names the protractor.
    docs().writeFile("VEMO/plugins/Piano.so", *docs().readFile("VEMO/plugins/Protractor.so"));
    docs().writeText("VEMO/plugins/Piano.so.sig", *docs().readText("VEMO/plugins/Protractor.so.sig"));
    EXPECT_FALSE(open(client, "Piano"));
    EXPECT_TRUE(logged("plug-in Piano refused: plugins/Piano.so is signed as the module Protractor, not Piano"));
    EXPECT_EQ(openName(client), "");

    // A bare signature of the bytes, the form signatures had before they named their module.
    const platform::Bytes code = *docs().readFile("VEMO/plugins/Protractor.so");
    docs().writeText("VEMO/plugins/Protractor.so.sig", platform::Signature::sign(code, keys_.privateKey) + "\n");
    EXPECT_FALSE(open(client, "Protractor"));
    EXPECT_TRUE(logged("plug-in Protractor refused: plugins/Protractor.so has a signature that names no module"));

    docs().writeText("VEMO/plugins/Protractor.so.sig", sign(code, "Protractor"));
    EXPECT_TRUE(open(client, "Protractor"));
}

TEST_F(DemoClientTest, ItsToastAndScreenshotGoThroughTheBridgeAndExitQuitsWithZero) {
    install();
    platform::Object& client = start();
    click(920, 40);  // 提示
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(toasts().back().first, "同学们好，准备上课");
    click(1050, 40);  // 截图
    EXPECT_TRUE(std::any_of(fake_.calls().begin(), fake_.calls().end(),
                            [](const auto& call) { return call.function == "Star_ScreenShotStar"; }));
    // The test plays the device's part and reports the address; the client shows it once the
    // report has come through, hence the wait.
    fake_.report("Received_ScreenShot_Url", "/tmp/shot-1.png");
    ASSERT_TRUE(runUntil([&] { return text(client, "statusText") == "截图地址：/tmp/shot-1.png"; }));
    click(kExitX, kExitY);
    EXPECT_TRUE(loop().quitRequested());
    EXPECT_EQ(loop().exitCode(), 0);
}

}  // namespace
