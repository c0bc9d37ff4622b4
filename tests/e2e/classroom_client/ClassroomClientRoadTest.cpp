#include <gtest/gtest.h>

#include <csignal>
#include <regex>

#include "ClassroomRoad.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/MosquittoBroker.h"

namespace {

using platform::testing::ChildProcess;

using classroom_road::readFile;
using classroom_road::VemoRun;
using classroom_road::waitForLog;
using ClassroomClientRoadTest = classroom_road::ClassroomRoad;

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
    const VemoRun run = runVemo(std::string(kEveryToolOpenedAndClosed) + "at 1700 dump " + pianoDump.string() + "\nat 1900 dump " +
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
    const VemoRun run = runVemo("at 100 click 556 124\nat 600 dump " + dump.string() + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.logged("plug-in Protractor opened as student")) << run.log;
    EXPECT_NE(readFile(dump).find("\"学生端 · 教室 物理实验室\""), std::string::npos);
}

TEST_F(ClassroomClientRoadTest, AnUnsignedPlugInIsRefusedWithAClearLogLineAndTheOthersStillOpen) {
    packageApp("<classroomRole>teacher</classroomRole>", {"ConvexLens", "Protractor"});
    const VemoRun run = runVemo(kEveryToolOpenedAndClosed);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.logged("[VEMO.wexa] plug-in Piano refused: plugins/Piano.so has no signature")) << run.log;
    EXPECT_FALSE(run.logged("plug-in Piano opened"));
    EXPECT_TRUE(run.logged("plug-in ConvexLens opened as teacher"));
    EXPECT_TRUE(run.logged("plug-in Protractor opened as teacher"));
}

TEST_F(ClassroomClientRoadTest, ABadRoleIsAUsageError) {
    packageApp("");
    const VemoRun run = runVemo("at 0 click 1 1\n", {"--role", "admin"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.logged("--role must be teacher or student")) << run.log;
}

// A teacher's and a student's vemo on one real broker: the student's plug-in area follows
// what the teacher's tool bar opens and closes, and shows the angle the teacher draws.
TEST_F(ClassroomClientRoadTest, TheStudentFollowsTheTeachersProtractorThroughTheBroker) {
    using platform::testing::BrokerAccount;
    const BrokerAccount teacherAccount = BrokerAccount::withNewPassword("teacher");
    const BrokerAccount studentAccount = BrokerAccount::withNewPassword("student");
    platform::testing::MosquittoBroker broker({teacherAccount, studentAccount}, CLASSROOM_ACL_FILE);
    const auto account = [&](const BrokerAccount& login) {
        return ClassroomClientRoadTest::account(broker.address(), login.user, login.user, login.password);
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
    const VemoRun teacher = runVemo("at 1500 click 556 124\n"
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
    const VemoRun followed{0, readFile(studentLog)};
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
