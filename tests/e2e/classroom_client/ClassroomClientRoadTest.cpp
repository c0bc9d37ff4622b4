#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/io/AtomicFile.h"
#include "platform/io/Signature.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/MosquittoBroker.h"
#include "platform/testing/TempDir.h"
#include "tests/e2e/classroom_client/ClassroomApp.h"

namespace {

using platform::testing::ChildProcess;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

const std::vector<std::string>& kAllPlugins = classroom_e2e::allPlugins;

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
    }

    std::filesystem::path app() const { return work_.path() / appName_; }

    void packageApp(const std::string& classroomSettings, const std::vector<std::string>& signedPlugins = kAllPlugins) {
        classroom_e2e::packageClassroomApp(app(), server_.url(""), keys_, classroomSettings, signedPlugins);
    }

    // vemo on the current application directory, with its own documents, log and script.
    std::vector<std::string> vemoArguments(const std::string& script, const std::vector<std::string>& options = {}) {
        const auto scriptFile = work_.file(appName_ + ".script");
        platform::AtomicFile::write(scriptFile, script);
        std::vector<std::string> argv{VEMO_EXE, "--app-dir", app().string(), "--docs-dir", work_.file(appName_ + "-docs").string(),
                                      "--headless", "--log", logFile().string(), "--script", scriptFile.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        return argv;
    }
    std::filesystem::path logFile() const { return work_.file(appName_ + ".log"); }

    Run runVemo(const std::string& script, const std::vector<std::string>& options = {}) {
        const auto result = ChildProcess::run(vemoArguments(script, options), {}, std::chrono::seconds(120));
        return Run{result.exitCode, readFile(logFile()) + result.output + result.errors};
    }

    std::string appName_ = "app";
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
    const auto pianoDump = work_.file("piano.json");
    const Run run = runVemo(std::string(kEveryToolOpenedAndClosed) + "at 1700 dump " + pianoDump.string() + "\nat 1900 dump " +
                                dump.string() + "\n",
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
    // The piano's close button has a picture only when it found its media in plugins/Piano/.
    const std::string piano = readFile(pianoDump);
    std::smatch width;
    ASSERT_TRUE(std::regex_search(piano, width, std::regex(R"("name":\s*"Btn_close"(?:[^{}]|\{[^{}]*\})*?"width":\s*([0-9.]+))")))
        << piano.substr(0, 400);
    EXPECT_GT(std::stod(width[1]), 0);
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

// Waits in real time until the file holds the fragment.
bool waitForLog(const std::filesystem::path& log, const std::string& fragment, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (readFile(log).find(fragment) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// A teacher's and a student's vemo on one real broker: the student's plug-in area follows
// what the teacher's tool bar opens and closes, and shows the angle the teacher draws.
TEST_F(ClassroomClientRoadTest, TheStudentFollowsTheTeachersProtractorThroughTheBroker) {
    using platform::testing::BrokerAccount;
    const BrokerAccount teacherAccount = BrokerAccount::withNewPassword("teacher");
    const BrokerAccount studentAccount = BrokerAccount::withNewPassword("student");
    platform::testing::MosquittoBroker broker({teacherAccount, studentAccount}, CLASSROOM_ACL_FILE);
    const auto account = [&](const BrokerAccount& login) {
        return "<classroomBroker>" + broker.address() + "</classroomBroker><classroomName>demo</classroomName>"
               "<classroomRole>" + login.user + "</classroomRole><classroomUser>" + login.user + "</classroomUser>"
               "<classroomPassword>" + login.password + "</classroomPassword>";
    };
    // The student dumps its screen every second, long enough for a teacher that starts
    // slowly on a loaded machine, and tries its own tool bar once.
    constexpr int studentSeconds = 240;
    std::string studentScript = "at 500 click 556 124\n";
    for (int second = 1; second <= studentSeconds; ++second)
        studentScript += "at " + std::to_string(second * 1000) + " dump " + work_.file("student-" + std::to_string(second) + ".json").string() + "\n";
    appName_ = "student";
    packageApp(account(studentAccount));
    const auto studentLog = logFile();
    ChildProcess student(vemoArguments(studentScript));
    ASSERT_TRUE(waitForLog(studentLog, "[VEMO.wexa] classroom link up", std::chrono::seconds(60))) << readFile(studentLog);

    // Two clicks set the arms, the pointer then turns the second one by a right angle.
    appName_ = "teacher";
    packageApp(account(teacherAccount));
    const auto teacherDump = work_.file("teacher.json");
    const Run teacher = runVemo("at 1500 click 556 124\n"
                                "at 2500 click 500 400\nat 2700 click 600 400\n"
                                "at 2900 move 600 500\nat 3100 move 500 500\n"
                                "at 4000 dump " + teacherDump.string() + "\n"
                                "at 6000 click 1170 124\nat 6500 dump " + work_.file("teacher-end.json").string() + "\n");
    EXPECT_EQ(teacher.exitCode, 0) << teacher.log;
    EXPECT_TRUE(teacher.loggedInOrder({"classroom link up", "plug-in Protractor opened as teacher", "plug-in Protractor closed"}))
        << teacher.log;
    EXPECT_NE(readFile(teacherDump).find("90\u00B0"), std::string::npos) << "the teacher drew a right angle";
    EXPECT_FALSE(teacher.logged(teacherAccount.password)) << "the password is never logged";
    std::smatch relayed;
    ASSERT_TRUE(std::regex_search(teacher.log, relayed, std::regex(R"(classroom: ([0-9]+) blobs of Protractor relayed)")))
        << teacher.log;
    EXPECT_GT(std::stoi(relayed[1]), 0) << "the drawing went out as blobs";

    ASSERT_TRUE(waitForLog(studentLog, "plug-in Protractor closed", std::chrono::seconds(60))) << readFile(studentLog);
    student.signal(SIGTERM);
    student.waitForExit();
    const Run followed{0, readFile(studentLog)};
    EXPECT_TRUE(followed.loggedInOrder({"plug-in Protractor opened as student", "plug-in Protractor closed"})) << followed.log;
    EXPECT_EQ(followed.log.find("plug-in Protractor opened as student"), followed.log.rfind("plug-in Protractor opened as student"))
        << "the student's own tool bar opens nothing";
    bool sawAngle = false, sawLinkUp = false;
    for (int second = 1; second <= studentSeconds; ++second) {
        const std::string dump = readFile(work_.file("student-" + std::to_string(second) + ".json"));
        sawAngle = sawAngle || dump.find("90\u00B0") != std::string::npos;
        sawLinkUp = sawLinkUp || dump.find("课堂连接：已连接") != std::string::npos;
    }
    EXPECT_TRUE(sawAngle) << "the student's copy showed the teacher's angle";
    EXPECT_TRUE(sawLinkUp) << "the status line shows the link";
    EXPECT_FALSE(followed.logged(studentAccount.password));
}

}  // namespace
