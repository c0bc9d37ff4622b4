// A lesson with the real programs: teachers' and students' vemo on a real mosquitto with the
// example ACL, a watcher on the broker counting what goes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <regex>

#include "ClassroomRoad.h"
#include "apps/classroom/ControlMessage.h"
#include "platform/core/EventLoop.h"
#include "platform/net/MqttClient.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/MosquittoBroker.h"

namespace {

using classroom_road::readFile;
using classroom_road::VemoRun;
using platform::testing::ChildProcess;

// Made for this run, so that no password is built in.
const std::string teacherPassword = platform::testing::BrokerAccount::withNewPassword("teacher").password;
const std::string studentPassword = platform::testing::BrokerAccount::withNewPassword("student").password;

// Waits in real time, handling the watcher's messages meanwhile, until done() holds.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    auto& loop = platform::EventLoop::get();
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        loop.runUntil(done, 100);
    }
    return true;
}

// Waits in real time, handling the watcher's messages meanwhile, until the file holds the fragment.
bool waitForLog(const std::filesystem::path& log, const std::string& fragment, std::chrono::seconds limit) {
    return waitUntil([&] { return readFile(log).find(fragment) != std::string::npos; }, limit);
}

// A client on the student's account that hears everything of the classroom.
class Watcher {
public:
    explicit Watcher(const platform::testing::MosquittoBroker& broker) {
        platform::MqttClientOptions options;
        options.addresses = {*platform::MqttAddress::parse(broker.address())};
        options.clientId = "vemo-watcher";
        options.username = "student";
        options.password = studentPassword;
        client_ = std::make_unique<platform::MqttClient>(options);
        client_->onConnected([this] { subscribed_ = client_->subscribe("vemo/#", 1); });
        client_->onMessage([this](const platform::MqttMessage& message) {
            if (!message.retained) heard.push_back(message);
        });
        client_->start();
    }
    bool ready() const { return client_->connected() && subscribed_; }
    std::size_t count(const std::string& topic) const {
        return std::size_t(std::count_if(heard.begin(), heard.end(), [&](const auto& m) { return m.topic == topic; }));
    }
    // The teacher devices whose control state it heard.
    std::vector<std::string> controlFrom() const {
        std::vector<std::string> teachers;
        for (const auto& message : heard) {
            if (message.topic != "vemo/demo/control") continue;
            if (const auto control = classroom::ControlMessage::decode(message.payload)) teachers.push_back(control->teacher);
        }
        return teachers;
    }
    // Whether the device's goodbye came.
    bool heardGone(const std::string& device) const {
        return std::any_of(heard.begin(), heard.end(), [&](const auto& m) {
            const std::string text(m.payload.begin(), m.payload.end());
            return m.topic == "vemo/demo/presence" && text.find("\"gone\"") != std::string::npos &&
                   text.find(device) != std::string::npos;
        });
    }
    std::vector<platform::MqttMessage> heard;

private:
    std::unique_ptr<platform::MqttClient> client_;
    bool subscribed_ = false;
};

// A device that dumps its screen every half second while it runs, until the test ends it.
std::string dumpingScript(const std::filesystem::path& folder, const std::string& name, const std::string& first = "") {
    std::string script = first;
    for (int half = 1; half <= 240; ++half)
        script += "at " + std::to_string(half * 500) + " dump " + (folder / (name + "-" + std::to_string(half) + ".json")).string() + "\n";
    return script;
}

// The first of a device's dumps that holds the fragment (0: none).
int firstDumpWith(const std::filesystem::path& folder, const std::string& name, const std::string& fragment,
                  int from = 1) {
    for (int half = from; half <= 240; ++half) {
        if (readFile(folder / (name + "-" + std::to_string(half) + ".json")).find(fragment) != std::string::npos) return half;
    }
    return 0;
}

std::string deviceIn(const std::string& log) {
    std::smatch device;
    return std::regex_search(log, device, std::regex(R"(, device (vemo-[0-9a-f]+))")) ? device[1].str() : std::string();
}

// A real mosquitto with the example ACL, and a watcher on it that is listening when the test begins.
class ClassroomLessonRoadTest : public classroom_road::ClassroomRoad {
protected:
    void SetUp() override {
        ClassroomRoad::SetUp();
        ASSERT_TRUE(waitUntil([&] { return watcher.ready(); }, std::chrono::seconds(20)));
    }

    platform::testing::MosquittoBroker broker{{{"teacher", teacherPassword}, {"student", studentPassword}},
                                              CLASSROOM_ACL_FILE};
    Watcher watcher{broker};
};

// The teacher draws, idles, sends a notice and ends the lesson with 退出; a student that
// joins after the drawing is shown it at once; everyone is told the teacher has left and
// follows the teacher's next lesson; when the teacher's device then dies, they are told
// again. Idle time sends no blobs, and the teacher's count of relayed blobs is what went out.
TEST_F(ClassroomLessonRoadTest, ALessonFromLateJoinToTheTeachersLeaving) {
    const auto folder = work_.path();

    appName_ = "early";
    packageApp(account(broker.address(), "student", "student", studentPassword));
    ChildProcess early(vemoArguments(dumpingScript(folder, "early")));
    const auto earlyLog = logFile();
    ASSERT_TRUE(waitForLog(earlyLog, "[VEMO.wexa] classroom link up", std::chrono::seconds(60)))
        << readFile(earlyLog);

    // Two clicks set the arms, the pointer turns the second one by a right angle; then the
    // protractor idles and the notice goes out (its click ends the measuring). A second
    // protractor measures again, and 退出 ends the lesson right after a last move, before
    // the next collect.
    appName_ = "teacher";
    packageApp(account(broker.address(), "teacher", "teacher", teacherPassword));
    const auto teacherLog = logFile();
    ChildProcess teacher(vemoArguments("at 1500 click 556 124\n"
                                       "at 2500 click 500 400\nat 2700 click 600 400\n"
                                       "at 2900 move 600 500\nat 3100 move 500 500\n"
                                       "at 9000 click 940 40\n"
                                       "at 12000 click 556 124\n"
                                       "at 13000 click 500 400\nat 13200 click 600 400\nat 13400 move 600 500\n"
                                       "at 30000 move 520 500\nat 30000 click 1200 40\n"));
    appName_ = "late";
    packageApp(account(broker.address(), "student", "student", studentPassword));
    ChildProcess late(vemoArguments(dumpingScript(folder, "late")));
    const auto lateLog = logFile();
    ASSERT_TRUE(waitForLog(lateLog, "plug-in Protractor opened as student", std::chrono::seconds(60)))
        << readFile(lateLog);

    ASSERT_TRUE(teacher.waitForExit(std::chrono::seconds(90))) << readFile(teacherLog);
    const VemoRun taught{0, readFile(teacherLog)};
    std::size_t relayed = 0;
    const std::regex relayedLine(R"(classroom: ([0-9]+) blobs of Protractor relayed)");
    for (auto line = std::sregex_iterator(taught.log.begin(), taught.log.end(), relayedLine); line != std::sregex_iterator();
         ++line) {
        relayed += std::stoul((*line)[1]);
    }
    EXPECT_TRUE(taught.logged("[VEMO.wexa] classroom: notice sent to the students")) << taught.log;
    ASSERT_TRUE(waitUntil([&] { return watcher.heardGone(deviceIn(taught.log)); }, std::chrono::seconds(20)));
    // Two blobs per lesson: the first's two moves, the second's move and the last one that
    // 退出 collects; none from the 25 idle seconds.
    EXPECT_EQ(watcher.count("vemo/demo/plugin/Protractor"), 4u);
    EXPECT_EQ(relayed, 4u) << taught.log;

    ASSERT_TRUE(waitForLog(earlyLog, "plug-in Protractor closed", std::chrono::seconds(20)));
    EXPECT_TRUE(waitForLog(earlyLog, "[toast] 同学们好，准备上课", std::chrono::seconds(5)))
        << readFile(earlyLog);
    const int angleShown = firstDumpWith(folder, "late", "90\u00B0");
    EXPECT_GT(angleShown, 0) << "the late joiner showed the teacher's angle";
    ASSERT_TRUE(waitForLog(lateLog, "plug-in Protractor closed", std::chrono::seconds(20)));
    waitUntil([] { return false; }, std::chrono::seconds(2));  // the next dumps
    for (const char* device : {"early", "late"}) {
        EXPECT_GT(firstDumpWith(folder, device, "老师已离开", std::max(angleShown, 1)), 0) << device;
    }

    // The teacher comes back with the lens, and its device then dies: its will tells.
    appName_ = "teacher";
    ChildProcess back(vemoArguments("at 1500 click 380 124\nat 60000 click 1200 40\n"));
    ASSERT_TRUE(waitForLog(earlyLog, "plug-in ConvexLens opened as student", std::chrono::seconds(60)))
        << readFile(earlyLog);
    EXPECT_EQ(deviceIn(readFile(teacherLog)), deviceIn(taught.log)) << "one name per device, kept";
    back.signal(SIGKILL);
    back.waitForExit();
    EXPECT_TRUE(waitForLog(earlyLog, "plug-in ConvexLens closed", std::chrono::seconds(30)))
        << readFile(earlyLog);
    EXPECT_TRUE(waitForLog(earlyLog, "classroom demo: link teacher gone", std::chrono::seconds(5)));

    for (auto* student : {&early, &late}) {
        student->signal(SIGTERM);
        student->waitForExit();
    }
    for (const char* log : {"early.log", "late.log", "teacher.log"}) {
        for (const std::string& password : {teacherPassword, studentPassword})
            EXPECT_EQ(readFile(work_.file(log)).find(password), std::string::npos) << log;
    }
}

// What the link says when something is wrong: a refused account, an account that may not
// write the classroom, and a second teacher's device in a classroom that has one.
TEST_F(ClassroomLessonRoadTest, TheLinkSaysWhatIsWrong) {
    const auto folder = work_.path();
    const auto device = [&](const std::string& name, const std::string& settings, const std::string& first = "") {
        appName_ = name;
        packageApp(settings);
        return std::make_unique<ChildProcess>(vemoArguments(dumpingScript(folder, name, first)));
    };
    const auto refused = device("refused", account(broker.address(), "teacher", "teacher", "not-the-pw"));
    const auto unheard = device("unheard", account(broker.address(), "teacher", "teacher", teacherPassword, "other"));
    const auto holder = device("holder", account(broker.address(), "teacher", "teacher", teacherPassword),
                               "at 1000 click 556 124\n");
    ASSERT_TRUE(waitUntil([&] { return !watcher.controlFrom().empty(); }, std::chrono::seconds(60)));
    const auto second = device("second", account(broker.address(), "teacher", "teacher", teacherPassword),
                               "at 1000 click 380 124\n");
    ASSERT_TRUE(waitForLog(work_.file("second.log"), "holds the classroom; this device does not publish",
                                           std::chrono::seconds(60)))
        << readFile(work_.file("second.log"));
    ASSERT_TRUE(waitForLog(work_.file("unheard.log"), "nothing this device publishes comes back",
                                           std::chrono::seconds(60)))
        << readFile(work_.file("unheard.log"));
    waitUntil([] { return false; }, std::chrono::seconds(2));  // the next dumps

    EXPECT_GT(firstDumpWith(folder, "refused", "课堂连接：账号被拒绝"), 0);
    EXPECT_EQ(firstDumpWith(folder, "refused", "正在重试"), 0) << "a refused account is not a link that comes back";
    EXPECT_GT(firstDumpWith(folder, "unheard", "课堂连接：账号无权发布"), 0);
    EXPECT_GT(firstDumpWith(folder, "second", "课堂连接：另一位老师在上课"), 0);
    const auto secondDevice = deviceIn(readFile(work_.file("second.log")));
    ASSERT_FALSE(secondDevice.empty());
    for (const auto& teacher : watcher.controlFrom()) EXPECT_NE(teacher, secondDevice);
    EXPECT_EQ(watcher.count("vemo/demo/plugin/ConvexLens"), 0u);
    for (const auto* process : {&refused, &unheard, &holder, &second}) (*process)->signal(SIGTERM);
}

}  // namespace
