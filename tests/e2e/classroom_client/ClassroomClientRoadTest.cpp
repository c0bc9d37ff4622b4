#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/io/AtomicFile.h"
#include "platform/io/Signature.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/TempDir.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using platform::testing::ChildProcess;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

const std::vector<std::string> kAllPlugins{"ConvexLens", "Protractor", "Piano"};

// vemo on an application directory whose install archive carries the classroom client, its
// screen files and the plug-ins (signed or not), with an update service that has nothing
// new; an input script then drives the running client.
class ClassroomClientRoadTest : public ::testing::Test {
protected:
    struct Run {
        int exitCode = -1;
        std::string log;
        bool logged(const std::string& fragment) const { return log.find(fragment) != std::string::npos; }
        // The fragments appear in the log in this order.
        bool loggedInOrder(const std::vector<std::string>& fragments) const {
            std::size_t at = 0;
            for (const auto& fragment : fragments) {
                at = log.find(fragment, at);
                if (at == std::string::npos) return false;
            }
            return true;
        }
    };

    void SetUp() override {
        for (const char* path : {"/vado/", "/backup/vado/"}) server_.serve(path, R"({"code":0,"data":[]})", "application/json");
        std::filesystem::create_directories(app() / "extensions");
    }

    std::filesystem::path app() const { return work_.path() / "app"; }

    void packageApp(const std::string& classroomSettings, const std::vector<std::string>& signedPlugins = kAllPlugins) {
        const std::string base = server_.url("");
        const auto conf = [&](const std::string& query) {
            return "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>1025</ver><baseVersion>1000</baseVersion>"
                   "<updateURL>" + base + query + "</updateURL></config>";
        };
        platform::AtomicFile::write(app() / "main.conf",
                                    "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>1025</ver><publicKey>" +
                                        keys_.publicKey + "</publicKey><downloadHost>" + base + "</downloadHost>" +
                                        classroomSettings + "</config>");
        launcher_tests::TestArchive::Entries entries{{"VEMO/main.conf", conf("/vado/")},
                                                     {"VEMO/mainlocal.conf", conf("/backup/vado/")},
                                                     {"VEMO/lessons/one.txt", "第一课：光的折射"}};
        addModule(entries, "VEMO/VEMO.wexa", DEMO_CLIENT_MODULE, true);
        for (const char* file : {"layouts/classroom.xml", "lang/zh_CN.txt", "ui/classroom.xml", "ui/classroom.png"})
            entries.emplace_back(std::string("VEMO/") + file, readFile(std::string(CLASSROOM_ASSETS) + "/" + file));
        for (const auto& name : kAllPlugins) {
            const bool isSigned = std::find(signedPlugins.begin(), signedPlugins.end(), name) != signedPlugins.end();
            addModule(entries, "VEMO/plugins/" + name + ".so", std::string(PLUGIN_DIR) + "/" + name + ".so", isSigned);
        }
        platform::AtomicFile::write(app() / "VEMO.zip", launcher_tests::TestArchive::make(entries));
        std::filesystem::copy_file(UPGRADE_MODULE, app() / "Upgrade.so");
        std::filesystem::copy_file(ZDEV_EXTENSION, app() / "extensions" / "com.yoln.ZDev.so");
    }

    void addModule(launcher_tests::TestArchive::Entries& entries, const std::string& name, const std::string& file,
                   bool withSignature) const {
        const std::string code = readFile(file);
        entries.emplace_back(name, code);
        if (withSignature)
            entries.emplace_back(name + ".sig", platform::Signature::sign(platform::Bytes(code.begin(), code.end()),
                                                                         keys_.privateKey) + "\n");
    }

    Run runVemo(const std::string& script, const std::vector<std::string>& options = {}) {
        const auto scriptFile = work_.file("input.script");
        const auto log = work_.file("vemo.log");
        platform::AtomicFile::write(scriptFile, script);
        std::vector<std::string> argv{VEMO_EXE, "--app-dir", app().string(), "--docs-dir", work_.file("docs").string(),
                                      "--headless", "--log", log.string(), "--script", scriptFile.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        const auto result = ChildProcess::run(argv, {}, std::chrono::seconds(120));
        return Run{result.exitCode, readFile(log) + result.output + result.errors};
    }

    platform::testing::TempDir work_;
    platform::testing::HttpTestServer server_;
    platform::Signature::KeyPair keys_ = platform::Signature::generateKeyPair();
};

// The tool bar's buttons and the title band's exit button, in stage coordinates.
constexpr const char* kEveryToolOpenedAndClosed =
    "at 100 click 380 124\n"
    "at 600 click 1170 124\n"
    "at 700 click 556 124\n"
    "at 1200 click 1170 124\n"
    "at 1300 click 732 124\n"
    "at 1800 click 1170 124\n";

TEST_F(ClassroomClientRoadTest, AScriptOpensAndClosesEachPlugInFromTheToolBarInTheRoleGiven) {
    packageApp("<classroomName>初二(3)班</classroomName><classroomRole>student</classroomRole>");
    const auto dump = work_.file("screen.json");
    const Run run = runVemo(std::string(kEveryToolOpenedAndClosed) + "at 1900 dump " + dump.string() + "\n",
                            {"--role", "teacher"});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.logged("role teacher, classroom \"初二(3)班\"")) << run.log;
    EXPECT_TRUE(run.loggedInOrder({"classroom screen built", "the client is running: playing the script",
                                   "plug-in ConvexLens opened as teacher", "plug-in ConvexLens closed",
                                   "plug-in Protractor opened as teacher", "plug-in Protractor closed",
                                   "plug-in Piano opened as teacher", "plug-in Piano closed",
                                   "the script has ended"}))
        << run.log;
    EXPECT_NE(readFile(dump).find("\"教师端 · 教室 初二(3)班\""), std::string::npos) << "the role is shown";
}

TEST_F(ClassroomClientRoadTest, TheClassroomComesFromThePackagedSettingsWhenTheCommandLineGivesNone) {
    packageApp("<classroomName>物理实验室</classroomName><classroomRole>student</classroomRole>");
    const auto dump = work_.file("screen.json");
    const Run run = runVemo("at 100 click 556 124\nat 600 dump " + dump.string() + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.logged("plug-in Protractor opened as student")) << run.log;
    EXPECT_NE(readFile(dump).find("\"学生端 · 教室 物理实验室\""), std::string::npos);
}

TEST_F(ClassroomClientRoadTest, AnUnsignedPlugInIsRefusedWithAClearLogLineAndTheOthersStillOpen) {
    packageApp("<classroomRole>teacher</classroomRole>", {"ConvexLens", "Protractor"});
    const Run run = runVemo(kEveryToolOpenedAndClosed);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.logged("[VEMO.wexa] plug-in Piano refused: plugins/Piano.so has no signature")) << run.log;
    EXPECT_FALSE(run.logged("plug-in Piano opened"));
    EXPECT_TRUE(run.logged("plug-in ConvexLens opened as teacher"));
    EXPECT_TRUE(run.logged("plug-in Protractor opened as teacher"));
}

TEST_F(ClassroomClientRoadTest, ABadRoleIsAUsageError) {
    packageApp("");
    const Run run = runVemo("at 0 click 1 1\n", {"--role", "admin"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.logged("--role must be teacher or student")) << run.log;
}

}  // namespace
