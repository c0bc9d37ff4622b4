/*
 * Runs the real vemo program as a child process on freshly packaged application directories and
 * judges it from outside, by its exit code, log, screen dumps and open descriptors. A test calls
 * packageApp, turns a timed input script into a command line with vemoArguments, and then either
 * lets runVemo wait for the end or keeps a ChildProcess that it can signal. The directory,
 * documents, log and script all take their names from appName_, so a test with two devices sets it
 * before packaging and starting each one. Those tests join a student and a teacher through a real
 * Mosquitto.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <map>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/io/AtomicFile.h"
#include "platform/io/ModuleSignature.h"
#include "platform/io/Signature.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/MosquittoBroker.h"
#include "platform/testing/TempDir.h"
#include "tests/launcher/support/TestArchive.h"

namespace {

using platform::testing::ChildProcess;

// A file that cannot be opened reads as an empty string. The waiting helpers and the loops over
// the student's dumps need this, since they look at files that may not have been written yet.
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
    // From runVemo, log holds the log file and after it the child's output and errors. Tests that
    // drive a ChildProcess themselves fill it from the log file alone.
    struct Run {
        int exitCode = -1;
        std::string log;
        bool logged(const std::string& fragment) const { return log.find(fragment) != std::string::npos; }
        // The fragments appear in the log in this order.
        bool loggedInOrder(const std::vector<std::string>& fragments) const {
            // Each search begins where the last match began, not behind it, so neighbouring
            // fragments must be different texts to stand for two events. In "open close open", the
            // list close, open matches at 5 and then at 11.
            std::size_t at = 0;
            for (const auto& fragment : fragments) {
                at = log.find(fragment, at);
                if (at == std::string::npos) return false;
            }
            return true;
        }
    };

    void SetUp() override {
        // These are the two paths that packageApp writes into main.conf and mainlocal.conf inside
        // the archive, so they have to change together.
        for (const char* path : {"/vado/", "/backup/vado/"}) server_.serve(path, R"({"code":0,"data":[]})", "application/json");
    }

    std::filesystem::path app() const { return work_.path() / appName_; }

    // Packages the directory of the current appName_. The copy_file calls at the end fail on an
    // existing target, so a name can be packaged once per test; starting vemo on it again needs no
    // new packaging.
    void packageApp(const std::string& classroomSettings, const std::vector<std::string>& signedPlugins = kAllPlugins) {
        std::filesystem::create_directories(app() / "extensions");
        const std::string base = server_.url("");
        const auto conf = [&](const std::string& query) {
            return "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>1025</ver><baseVersion>1000</baseVersion>"
                   "<updateURL>" + base + query + "</updateURL></config>";
        };
        // The public key written here belongs to the private key that addModule signs with, which
        // is what lets vemo check the modules in the archive.
        platform::AtomicFile::write(app() / "main.conf",
                                    "<config><documentsUrl>VEMO</documentsUrl><appid>12</appid><ver>1025</ver><publicKey>" +
                                        keys_.publicKey + "</publicKey><downloadHost>" + base + "</downloadHost>" +
                                        classroomSettings + "</config>");
        launcher_tests::TestArchive::Entries entries{{"VEMO/main.conf", conf("/vado/")},
                                                     {"VEMO/mainlocal.conf", conf("/backup/vado/")},
                                                     {"VEMO/lessons/one.txt", "第一课：光的折射"}};
        // The client module is signed in every case; signedPlugins decides about the plug-ins
        // alone.
        addModule(entries, "VEMO/VEMO.wexa", DEMO_CLIENT_MODULE, true);
        for (const char* file : {"layouts/classroom.xml", "lang/zh_CN.txt", "ui/classroom.xml", "ui/classroom.png"})
            entries.emplace_back(std::string("VEMO/") + file, readFile(std::string(CLASSROOM_ASSETS) + "/" + file));
        for (const auto& name : kAllPlugins) {
            const bool isSigned = std::find(signedPlugins.begin(), signedPlugins.end(), name) != signedPlugins.end();
            addModule(entries, "VEMO/plugins/" + name + ".so", std::string(PLUGIN_DIR) + "/" + name + ".so", isSigned);
        }
        for (const auto& media : std::filesystem::recursive_directory_iterator(PIANO_MEDIA_DIR))
            if (media.is_regular_file())
                entries.emplace_back("VEMO/plugins/Piano/" + std::filesystem::relative(media.path(), PIANO_MEDIA_DIR).string(),
                                     readFile(media.path()));
        platform::AtomicFile::write(app() / "VEMO.zip", launcher_tests::TestArchive::make(entries));
        std::filesystem::copy_file(UPGRADE_MODULE, app() / "Upgrade.so");
        std::filesystem::copy_file(ZDEV_EXTENSION, app() / "extensions" / "com.yoln.ZDev.so");
    }

    void addModule(launcher_tests::TestArchive::Entries& entries, const std::string& name, const std::string& file,
                   bool withSignature) const {
        // The signature is made from the bytes just read and from the module name derived from the
        // archive entry's name, so name must be the path under which the module is really packed.
        const std::string code = readFile(file);
        entries.emplace_back(name, code);
        if (withSignature)
            entries.emplace_back(name + ".sig",
                                 platform::ModuleSignature::sign(platform::Bytes(code.begin(), code.end()),
                                                                 {platform::ModuleSignature::moduleName(name), 0},
                                                                 keys_.privateKey));
    }

    // vemo on the current application directory, with its own documents, log and script.
    std::vector<std::string> vemoArguments(const std::string& script, const std::vector<std::string>& options = {}) {
        // Besides building the command line, this writes the script file, replacing an earlier one
        // of the same appName_. Call it right before the start it is meant for.
        const auto scriptFile = work_.file(appName_ + ".script");
        platform::AtomicFile::write(scriptFile, script);
        std::vector<std::string> argv{VEMO_EXE, "--app-dir", app().string(), "--docs-dir", work_.file(appName_ + "-docs").string(),
                                      "--headless", "--log", logFile().string(), "--script", scriptFile.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        return argv;
    }
    std::filesystem::path logFile() const { return work_.file(appName_ + ".log"); }

    // For scripts that come to an end by themselves. The terminal's text is added behind the log,
    // so logged finds a message wherever vemo wrote it, but the order between the two parts says
    // nothing about time.
    Run runVemo(const std::string& script, const std::vector<std::string>& options = {}) {
        const auto result = ChildProcess::run(vemoArguments(script, options), {}, std::chrono::seconds(120));
        return Run{result.exitCode, readFile(logFile()) + result.output + result.errors};
    }

    // The packaged settings of a device in the classroom "demo" on that broker.
    static std::string classroomAccount(const platform::testing::MosquittoBroker& broker, const std::string& role,
                                        const std::string& password) {
        // The role serves as the user name too, so the broker must have accounts called teacher
        // and student.
        return "<classroomBroker>" + broker.address() + "</classroomBroker><classroomName>demo</classroomName>"
               "<classroomRole>" + role + "</classroomRole><classroomUser>" + role + "</classroomUser>"
               "<classroomPassword>" + password + "</classroomPassword>";
    }

    // Switching this moves app() and logFile() to the other device at once. A path still needed
    // after the switch has to be kept first, as the tests do with studentLog.
    std::string appName_ = "app";
    platform::testing::TempDir work_;
    platform::testing::HttpTestServer server_;
    // One pair for the whole test, so the student's and the teacher's packages carry the same
    // public key.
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

// The packaged settings say student and the command line says teacher, so the lines expected below
// show that the option wins while the classroom's name still comes from the settings.
TEST_F(ClassroomClientRoadTest, AScriptOpensAndClosesEachPlugInFromTheToolBarInTheRoleGiven) {
    packageApp("<classroomName>初二(3)班</classroomName><classroomRole>student</classroomRole>");
    const auto dump = work_.file("screen.json");
    const auto pianoDump = work_.file("piano.json");
    // The piano is dumped at 1700, between its opening at 1300 and its closing at 1800. That line
    // stands after the closing click in the text, so the test counts on the times and not on the
    // order of the lines.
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
    // Captures the width of Btn_close itself. The middle part passes over plain characters and
    // whole inner objects, but cannot cross the closing brace of the button's own object: in
    // "name": "Btn_close", "at": {"x": 1}, "width": 48.0 it skips the inner object and captures
    // 48.0.
    ASSERT_TRUE(std::regex_search(piano, width, std::regex(R"("name":\s*"Btn_close"(?:[^{}]|\{[^{}]*\})*?"width":\s*([0-9.]+))")))
        << piano.substr(0, 400);
    EXPECT_GT(std::stod(width[1]), 0);
}

TEST_F(ClassroomClientRoadTest, TheClassroomComesFromThePackagedSettingsWhenTheCommandLineGivesNone) {
    packageApp("<classroomName>物理实验室</classroomName><classroomRole>student</classroomRole>");
    const auto dump = work_.file("screen.json");
    // No --role is given here, so the role can come from nowhere but the packaged settings.
    const Run run = runVemo("at 100 click 556 124\nat 600 dump " + dump.string() + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.logged("plug-in Protractor opened as student")) << run.log;
    EXPECT_NE(readFile(dump).find("\"学生端 · 教室 物理实验室\""), std::string::npos);
}

TEST_F(ClassroomClientRoadTest, AnUnsignedPlugInIsRefusedWithAClearLogLineAndTheOthersStillOpen) {
    // Piano is packed without a signature, yet the script still clicks its button and then the
    // close position. The run must get through those clicks and end with 0.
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
    // The script itself is valid, which leaves the role as the reason for the failure.
    const Run run = runVemo("at 0 click 1 1\n", {"--role", "admin"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.logged("--role must be teacher or student")) << run.log;
}

// Waits in real time until the file holds the fragment.
bool waitForLog(const std::filesystem::path& log, const std::string& fragment, std::chrono::seconds limit) {
    // The deadline is looked at after a failed search, so the file is read at least once even with
    // a limit of zero. The steady clock keeps the wait independent of changes to the system time.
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
    platform::testing::MosquittoBroker broker({{"teacher", "t3acher-pw"}, {"student", "stud3nt-pw"}},
                                              CLASSROOM_ACL_FILE);
    // The student dumps its screen every second, and tries its own tool bar once.
    std::string studentScript = "at 500 click 556 124\n";
    // The student's script cannot know when the teacher will draw, so it leaves one numbered file
    // per second and the test searches them all afterwards. Seconds after the student's end have
    // no file and read as empty.
    for (int second = 1; second <= 60; ++second)
        studentScript += "at " + std::to_string(second * 1000) + " dump " + work_.file("student-" + std::to_string(second) + ".json").string() + "\n";
    appName_ = "student";
    packageApp(classroomAccount(broker, "student", "stud3nt-pw"));
    const auto studentLog = logFile();
    ChildProcess student(vemoArguments(studentScript));
    // The student has to be linked before the teacher starts, because the teacher's whole script
    // lasts just 6.5 seconds.
    ASSERT_TRUE(waitForLog(studentLog, "[VEMO.wexa] classroom link up", std::chrono::seconds(60))) << readFile(studentLog);

    // Two clicks set the arms, the pointer then turns the second one by a right angle.
    appName_ = "teacher";
    packageApp(classroomAccount(broker, "teacher", "t3acher-pw"));
    const auto teacherDump = work_.file("teacher.json");
    // Seen from the first click at 500,400, the second lies 100 to the right and the pointer's
    // last stop 100 below, which makes 90 degrees; the stop at 600,500 is halfway, at 45. The dump
    // at 4000 falls after the last move and before the closing click at 6000.
    const Run teacher = runVemo("at 1500 click 556 124\n"
                                "at 2500 click 500 400\nat 2700 click 600 400\n"
                                "at 2900 move 600 500\nat 3100 move 500 500\n"
                                "at 4000 dump " + teacherDump.string() + "\n"
                                "at 6000 click 1170 124\nat 6500 dump " + work_.file("teacher-end.json").string() + "\n");
    EXPECT_EQ(teacher.exitCode, 0) << teacher.log;
    EXPECT_TRUE(teacher.loggedInOrder({"classroom link up", "plug-in Protractor opened as teacher", "plug-in Protractor closed"}))
        << teacher.log;
    EXPECT_NE(readFile(teacherDump).find("90\u00B0"), std::string::npos) << "the teacher drew a right angle";
    EXPECT_FALSE(teacher.logged("t3acher-pw")) << "the password is never logged";
    std::smatch relayed;
    // The pattern would also match a count of 0, so the number is captured and compared below.
    ASSERT_TRUE(std::regex_search(teacher.log, relayed, std::regex(R"(classroom: ([0-9]+) blobs of Protractor relayed)")))
        << teacher.log;
    EXPECT_GT(std::stoi(relayed[1]), 0) << "the drawing went out as blobs";

    // The close must be in the log before the student is signalled; otherwise it could be the
    // student's own stopping that closed the plug-in.
    ASSERT_TRUE(waitForLog(studentLog, "plug-in Protractor closed", std::chrono::seconds(20))) << readFile(studentLog);
    student.signal(SIGTERM);
    student.waitForExit();
    const Run followed{0, readFile(studentLog)};
    EXPECT_TRUE(followed.loggedInOrder({"plug-in Protractor opened as student", "plug-in Protractor closed"})) << followed.log;
    // First and last occurrence at the same place means exactly one opening. The student's own
    // click at 500 would have added another if its tool bar worked.
    EXPECT_EQ(followed.log.find("plug-in Protractor opened as student"), followed.log.rfind("plug-in Protractor opened as student"))
        << "the student's own tool bar opens nothing";
    bool sawAngle = false, sawLinkUp = false;
    for (int second = 1; second <= 60; ++second) {
        const std::string dump = readFile(work_.file("student-" + std::to_string(second) + ".json"));
        // The angle and the link text may show in different seconds, so each is collected over all
        // the dumps.
        sawAngle = sawAngle || dump.find("90\u00B0") != std::string::npos;
        sawLinkUp = sawLinkUp || dump.find("课堂连接：已连接") != std::string::npos;
    }
    EXPECT_TRUE(sawAngle) << "the student's copy showed the teacher's angle";
    EXPECT_TRUE(sawLinkUp) << "the status line shows the link";
    EXPECT_FALSE(followed.logged("stud3nt-pw"));
}

// --- the device through a school day: memory, signals, start-up

constexpr const char* kOpenPiano = "click 732 124";
// These hold the action alone; a script puts "at" and a time in front. The close button is at the
// same spot for all three plug-ins.
constexpr const char* kClosePlugIn = "click 1170 124";

// In a tree dump, the node of that name inside the node named parent.
nlohmann::json named(const nlohmann::json& node, const std::string& name, const std::string& parent, bool inside = false) {
    // Searches depth first and returns the first match. Once parent is met, inside holds for
    // everything below it, so the wanted node may lie at any depth there. A value that is not an
    // object, such as a dump that failed to parse, gives null, as does a name that is not found.
    if (!node.is_object()) return nullptr;
    if (inside && node.value("name", "") == name) return node;
    const bool below = inside || node.value("name", "") == parent;
    for (const auto& child : node.value("children", nlohmann::json::array()))
        if (auto found = named(child, name, parent, below); !found.is_null()) return found;
    return nullptr;
}

// Waits in real time until the file holds the fragment count times.
bool waitForLogCount(const std::filesystem::path& log, const std::string& fragment, int count,
                     std::chrono::seconds limit) {
    // Counts from the start of the text in each round, since the file is read anew each time. More
    // than count occurrences are enough too, so callers that need an exact number must check it
    // themselves.
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::string text = readFile(log);
        int found = 0;
        for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++found;
        if (found >= count) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// What the running program's descriptors point at, but for the piano's sound files, which
// the sound decoder reads for a moment on its own thread.
std::vector<std::string> descriptorTargets(pid_t pid) {
    // With the error code, a process that is already gone gives an empty list instead of an
    // exception, so callers read this while the program still runs.
    std::vector<std::string> targets;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (target.find("/plugins/Piano/music/") == std::string::npos) targets.push_back(std::move(target));
    }
    return targets;
}

// A teacher's device that opens and closes the piano ten times holds what it held after
// the first time: one copy of the module's code and no descriptor more.
TEST_F(ClassroomClientRoadTest, APianoOpenedTenTimesHoldsWhatItHeldAfterTheFirstTime) {
    packageApp("<classroomRole>teacher</classroomRole>");
    std::map<int, std::vector<std::string>> held;
    // Two separate processes are compared, one that opens the piano once and one that opens it ten
    // times, so a copy or descriptor kept at each opening would show up as a difference.
    for (const int opens : {1, 10}) {
        std::string script;
        // Each round takes 600 ms: the first opens at 200 and closes at 500, the tenth opens at
        // 5600 and closes at 5900.
        for (int i = 0; i < opens; ++i)
            script += "at " + std::to_string(200 + i * 600) + " " + kOpenPiano + "\nat " + std::to_string(500 + i * 600) +
                      " " + kClosePlugIn + "\n";
        script += "at 600000 dump " + work_.file("held.json").string() + "\n";  // keeps it running
        appName_ = "app";
        ChildProcess vemo(vemoArguments(script));
        ASSERT_TRUE(waitForLogCount(logFile(), "plug-in Piano closed", opens, std::chrono::seconds(90))) << readFile(logFile());
        // Taken after the last close is logged and before the signal, while the process still has
        // its entry in /proc.
        held[opens] = descriptorTargets(vemo.pid());
        vemo.signal(SIGTERM);
        EXPECT_EQ(vemo.waitForExit(), 0) << readFile(logFile());
        // The second process logs to the same path, and lines left by the first would be counted
        // by waitForLogCount.
        std::filesystem::remove(logFile());
    }
    // Linux shows a memory file as a target like "/memfd:Piano.so (deleted)", so each copy of the
    // module held open counts once.
    const auto pianoImages = [](const std::vector<std::string>& targets) {
        return std::count_if(targets.begin(), targets.end(),
                             [](const std::string& t) { return t.find("memfd:Piano.so") != std::string::npos; });
    };
    EXPECT_EQ(pianoImages(held[1]), 1);
    EXPECT_EQ(pianoImages(held[10]), 1);
    // The numbers of descriptors are compared and not the targets, because sockets and pipes carry
    // numbers of their own in each process.
    EXPECT_EQ(held[10].size(), held[1].size()) << ::testing::PrintToString(held[1]) << "\n" << ::testing::PrintToString(held[10]);
}

// Each of the signals by which a system, a user or a closed terminal ends a program ends
// vemo as its exit would, also once the piano has started the sound output.
class SignalTable : public ClassroomClientRoadTest, public ::testing::WithParamInterface<int> {};

// The dump at 600000 keeps the script unfinished, so it is the signal that ends the run. A program
// killed by the signal's default action could not log its exit code, which is why that line is
// expected as well.
TEST_P(SignalTable, EndsVemoWithThePianoOpenAndExitCodeZero) {
    packageApp("<classroomRole>teacher</classroomRole>");
    ChildProcess vemo(vemoArguments(std::string("at 200 ") + kOpenPiano + "\nat 600000 dump " +
                                    work_.file("held.json").string() + "\n"));
    ASSERT_TRUE(waitForLog(logFile(), "plug-in Piano opened as teacher", std::chrono::seconds(90))) << readFile(logFile());
    vemo.signal(GetParam());
    EXPECT_EQ(vemo.waitForExit(), 0) << readFile(logFile());
    const Run run{0, readFile(logFile())};
    // sigabbrev_np returns the name without its prefix, TERM for SIGTERM, so the text looked for
    // is "[vemo] SIGTERM: stopping".
    EXPECT_TRUE(run.loggedInOrder({"plug-in Piano opened as teacher",
                                   std::string("[vemo] SIG") + sigabbrev_np(GetParam()) + ": stopping", "[vemo] exit code 0"}))
        << run.log;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTable, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string("SIG") + sigabbrev_np(info.param); });

// A teacher's device stopped by a signal in the middle of a lesson closes it: the student's
// plug-in closes too. The student's status line follows: the teacher opens the tools, the
// tool in use by its name, and the teacher again once it has closed.
TEST_F(ClassroomClientRoadTest, ATeacherStoppedByASignalClosesTheStudentsPlugIn) {
    platform::testing::MosquittoBroker broker({{"teacher", "t3acher-pw"}, {"student", "stud3nt-pw"}},
                                              CLASSROOM_ACL_FILE);
    // Ten minutes is far beyond the limits of the waits below, so neither script runs out before
    // its device is signalled.
    const std::string holding = "at 600000 dump " + work_.file("held.json").string() + "\n";
    std::string studentScript = holding;
    for (int second = 1; second <= 60; ++second)
        studentScript += "at " + std::to_string(second * 1000) + " dump " + work_.file("student-" + std::to_string(second) + ".json").string() + "\n";
    appName_ = "student";
    packageApp(classroomAccount(broker, "student", "stud3nt-pw"));
    const auto studentLog = logFile();
    const auto studentEnd = work_.file("student-end.json");
    ChildProcess student(vemoArguments(studentScript, {"--dump-tree", studentEnd.string()}));
    ASSERT_TRUE(waitForLog(studentLog, "[VEMO.wexa] classroom link up", std::chrono::seconds(60))) << readFile(studentLog);

    appName_ = "teacher";
    packageApp(classroomAccount(broker, "teacher", "t3acher-pw"));
    // The teacher opens the protractor and never clicks it closed, which leaves the signal as the
    // cause of the student's close.
    ChildProcess teacher(vemoArguments("at 500 click 556 124\n" + holding));
    ASSERT_TRUE(waitForLog(studentLog, "plug-in Protractor opened as student", std::chrono::seconds(60)))
        << readFile(studentLog) << readFile(logFile());
    // One more dump of the student's screen, with the protractor open.
    int dumped = 0;
    while (std::filesystem::exists(work_.file("student-" + std::to_string(dumped + 1) + ".json"))) ++dumped;
    // The dump after the last one counted may already have been under way before the protractor
    // opened, so the one after that is awaited: with files 1 to 7 present, the test waits for file
    // 9. Looking for statusText makes sure that the file has content.
    ASSERT_TRUE(waitForLogCount(work_.file("student-" + std::to_string(dumped + 2) + ".json"), "statusText", 1,
                                std::chrono::seconds(30)));
    teacher.signal(SIGTERM);
    EXPECT_EQ(teacher.waitForExit(), 0) << readFile(logFile());
    const Run taught{0, readFile(logFile())};
    // The count of relayed blobs has to come after the stopping line: the client still does its
    // own closing work once the signal has arrived.
    EXPECT_TRUE(taught.loggedInOrder({"plug-in Protractor opened as teacher", "[vemo] SIGTERM: stopping",
                                      "blobs of Protractor relayed"}))
        << taught.log;
    EXPECT_TRUE(taught.logged("[vemo] exit code 0")) << taught.log;
    EXPECT_TRUE(waitForLog(studentLog, "plug-in Protractor closed", std::chrono::seconds(20)))
        << readFile(studentLog) << taught.log;
    student.signal(SIGTERM);
    EXPECT_EQ(student.waitForExit(), 0) << readFile(studentLog);
    // Parsing without exceptions turns a broken dump into a value that is no object; named then
    // gives null and the result is "<no status>", which shows up in the comparison instead of
    // ending the test.
    const auto status = [](const std::string& dump) {
        const auto text = named(nlohmann::json::parse(dump, nullptr, false), "textField", "statusText");
        return text.is_object() ? text.value("text", "") : std::string("<no status>");
    };
    std::vector<std::string> shown;
    for (int second = 1; second <= 60; ++second) {
        const std::string dump = readFile(work_.file("student-" + std::to_string(second) + ".json"));
        // Missing dumps are skipped and equal neighbours merged, so how many seconds a status
        // stayed on the screen does not matter.
        if (!dump.empty() && (shown.empty() || shown.back() != status(dump))) shown.push_back(status(dump));
    }
    shown.push_back(status(readFile(studentEnd)));
    EXPECT_EQ(shown, (std::vector<std::string>{"工具由老师打开", "正在使用：量角器", "工具由老师打开"}));
}

// An application directory that is not there, or holds no packaged main.conf, is named on
// the terminal and vemo ends at once with a failure instead of showing a blank window.
TEST_F(ClassroomClientRoadTest, AMissingApplicationDirectoryOrMainConfIsNamedAndFails) {
    std::filesystem::create_directories(work_.file("empty"));
    // One path does not exist and the other is an existing empty directory, so each case reaches
    // its own message.
    const struct {
        std::string folder;
        std::string message;
    } cases[] = {
        {"/nonexistent", "vemo: the application directory /nonexistent does not exist"},
        {work_.file("empty").string(), "vemo: the application directory " + work_.file("empty").string() + " has no main.conf"},
    };
    for (const auto& c : cases) {
        // No log file is named, so the message has to arrive on the error output. There is no
        // script to end the run either, hence the time limit.
        const auto result = ChildProcess::run({VEMO_EXE, "--app-dir", c.folder, "--docs-dir", work_.file("docs").string(),
                                               "--headless"},
                                              {}, std::chrono::seconds(30));
        EXPECT_EQ(result.exitCode, 1) << c.folder;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    }
}

// Two devices on one screen, as the demo shows a teacher and a student: each window in its
// own half, side by side. A column that is not I/N is a usage error.
TEST_F(ClassroomClientRoadTest, WindowColumnsPlaceTwoDevicesSideBySide) {
    packageApp("<classroomRole>teacher</classroomRole>");
    ChildProcess::Options windowed;
    // SDL's dummy drivers let vemo open a window without a display or a sound device, which is
    // needed because the window's position is what is tested.
    windowed.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
    const auto place = [&](const std::string& column) {
        std::vector<std::string> argv = vemoArguments("");
        // Takes the headless flag and the script back out of the usual command line. Both names
        // must be spelled as in vemoArguments, since erasing at the end iterator is undefined. The
        // script's option and file stand last, so erasing to the end removes just these two.
        argv.erase(std::find(argv.begin(), argv.end(), "--headless"));
        argv.erase(std::find(argv.begin(), argv.end(), "--script"), argv.end());
        // Without a script, --run-for is what ends the run.
        argv.insert(argv.end(), {"--run-for", "1", "--window-column", column});
        const auto result = ChildProcess::run(argv, windowed, std::chrono::seconds(60));
        std::smatch shown;
        const std::string log = readFile(logFile()) + result.errors;
        // Both calls log to the same path; removing the file keeps the second search from finding
        // the first window's line.
        std::filesystem::remove(logFile());
        EXPECT_TRUE(std::regex_search(log, shown, std::regex(R"(\[SdlWindow\] VEMO: (\d+) x (\d+) at (-?\d+), (-?\d+))")))
            << log;
        // A match has five parts, the whole text and then width, height, x and y, which become
        // elements 0 to 3. Without a match all four are zero, and the check of left[1] below stops
        // the test before it divides by it.
        return shown.size() == 5 ? std::array<int, 4>{std::stoi(shown[1]), std::stoi(shown[2]), std::stoi(shown[3]),
                                                      std::stoi(shown[4])}
                                 : std::array<int, 4>{};
    };
    const auto left = place("1/2");
    const auto right = place("2/2");
    ASSERT_GT(left[1], 0);
    // 1280 / 800 is 1.6, and a window of 640 x 400 has the same ratio. The tolerance leaves room
    // for sizes rounded to whole pixels.
    EXPECT_NEAR(double(left[0]) / left[1], 1280.0 / 800, 0.01) << "the stage's proportions";
    // The left window's right edge may touch the right window's left edge but not pass it: 0 + 640
    // against 640 is accepted.
    EXPECT_LE(left[2] + left[0], right[2]) << "side by side, not on top of each other";
    EXPECT_EQ(left[3], right[3]);

    // In turn: a column beyond the count, one below the first, no count at all, a trailing
    // character, and no numbers.
    for (const char* bad : {"3/2", "0/2", "1", "1/2x", "a/b"}) {
        const auto result = ChildProcess::run({VEMO_EXE, "--app-dir", app().string(), "--headless", "--window-column", bad});
        EXPECT_NE(result.exitCode, 0) << bad;
        EXPECT_NE(result.errors.find("--window-column takes I/N"), std::string::npos) << bad << ": " << result.errors;
    }
}

}  // namespace
