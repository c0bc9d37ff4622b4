// The links on a real mosquitto with the example ACL.
#include <gtest/gtest.h>

#include "ClassroomFixture.h"
#include "apps/classroom/BlobMessage.h"
#include "apps/classroom/SyncRequest.h"
#include "platform/core/Object.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/Stage.h"
#include "platform/host/ModuleLoader.h"
#include "platform/net/MqttClient.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/LoopbackListener.h"

namespace classroom::testing {
namespace {

using platform::Bytes;

// A copy of the real protractor module, reached through the contract.
struct Protractor {
    std::shared_ptr<platform::Object> root = platform::ModuleLoader::loadFile(PROTRACTOR_MODULE_PATH);
    plugin_sdk::IPluginSDK& contract() const { return *std::dynamic_pointer_cast<plugin_sdk::IPluginSDK>(root); }
    std::string label() const { return root->get("lbl").as<platform::Object>()->get("text").toString(); }
};

// One protractor group: the vertex at (100, 100), the first arm to (200, 100), the
// second to (x, y).
Bytes protractorBlob(std::int32_t x, std::int32_t y) {
    Bytes blob{0, 0, 0, 1};
    for (std::int32_t v : {100, 100, 200, 100, x, y}) {
        for (int shift = 24; shift >= 0; shift -= 8) blob.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    return blob;
}

StudentHooks protractorHooks(Protractor& copy, std::vector<std::string>& closed) {
    StudentHooks hooks;
    hooks.openPlugin = [&copy](const std::string& name) -> plugin_sdk::IPluginSDK* {
        if (name != "Protractor") return nullptr;
        copy.contract().setupStudent();
        return &copy.contract();
    };
    hooks.closePlugin = [&closed](const std::string& name) { closed.push_back(name); };
    return hooks;
}

// The teacher's protractor measures a right angle on the stage.
void drawRightAngle(platform::testing::HeadlessStage& stage, const std::function<void()>& tick) {
    stage.input().pointerDown(100, 100);
    stage.input().pointerUp(100, 100);
    stage.input().pointerDown(200, 100);
    stage.input().pointerUp(200, 100);
    stage.input().pointerMove(200, 200);
    tick();
    stage.input().pointerMove(100, 200);
    tick();
}

using ClassroomLinkTest = ClassroomFixture;

// The teacher draws on its protractor; a student there from the start replays every blob
// once, a student that joins afterwards is shown the angle at once; closing closes theirs.
TEST_F(ClassroomLinkTest, TeacherDrawingReachesStudentsEarlyAndLateAndCloseFollows) {
    platform::testing::HeadlessStage stage;
    Protractor teacherCopy, earlyCopy, lateCopy;
    stage->addChild(std::dynamic_pointer_cast<platform::DisplayObject>(teacherCopy.root));
    teacherCopy.contract().setupTeach();
    std::vector<std::string> closed;
    StudentLink early(settings(ClassroomRole::Student), protractorHooks(earlyCopy, closed));
    TeacherLink teacher(settings(ClassroomRole::Teacher));
    early.start();
    teacher.start();
    ASSERT_TRUE(holding(teacher));
    ASSERT_TRUE(waitFor([&] { return early.linkState() == LinkState::Up; }));

    teacher.open("Protractor", teacherCopy.contract());
    ASSERT_TRUE(waitFor([&] { return early.openPlugin() == "Protractor"; }));
    drawRightAngle(stage, [this] { tick(); });
    ASSERT_EQ(teacherCopy.label(), "90\u00B0");
    const auto sent = teacher.blobsSent();
    ASSERT_GE(sent, 2u);
    ASSERT_TRUE(waitFor([&] { return early.applied() == sent; }));

    StudentLink late(settings(ClassroomRole::Student), protractorHooks(lateCopy, closed));
    late.start();
    ASSERT_TRUE(waitFor([&] { return late.applied() == sent; }));
    advance(200);  // the replay timers
    EXPECT_EQ(earlyCopy.label(), "90\u00B0");
    EXPECT_EQ(lateCopy.label(), "90\u00B0");

    teacher.close();
    ASSERT_TRUE(waitFor([&] { return closed.size() == 2; }));
    EXPECT_EQ(early.openPlugin(), "");
    EXPECT_EQ(closed, (std::vector<std::string>{"Protractor", "Protractor"}));
}

// A blob the plug-in refuses is logged and dropped; the blobs after it still apply.
TEST_F(ClassroomLinkTest, RejectedBlobIsDroppedAndTheNextOnesApply) {
    Protractor studentCopy;
    std::vector<std::string> closed;
    StudentLink student(settings(ClassroomRole::Student), protractorHooks(studentCopy, closed));
    TeacherLink teacher(settings(ClassroomRole::Teacher));
    student.start();
    teacher.start();
    ASSERT_TRUE(holding(teacher));
    ScriptedPlugin lesson;
    teacher.open("Protractor", lesson);
    ASSERT_TRUE(waitFor([&] { return student.openPlugin() == "Protractor"; }));

    lesson.push(protractorBlob(200, 200));
    tick();
    lesson.push({0, 0, 0, 1, 0, 0});  // ends inside a record
    tick();
    lesson.push(protractorBlob(100, 200));
    tick();
    ASSERT_TRUE(waitFor([&] { return student.applied() == 3; }));
    advance(100);
    EXPECT_EQ(studentCopy.label(), "90\u00B0");
    EXPECT_TRUE(log().contains("blob 2 of Protractor rejected"));
}

// The broker dies mid-lesson and comes back: both sides show the link down, reconnect on
// their own, and the student ends with every blob once, in order.
TEST_F(ClassroomLinkTest, BrokerRestartMidLessonLosesAndRepeatsNothing) {
    TeacherLink teacher(settings(ClassroomRole::Teacher));
    std::vector<LinkState> teacherStates;
    teacher.onLinkState([&](LinkState state) { teacherStates.push_back(state); });
    teacher.start();
    RecordingPlugin plugin;
    const auto student = recordingStudent(plugin);
    ASSERT_TRUE(holding(teacher));
    ScriptedPlugin lesson;
    teacher.open("Protractor", lesson);
    ASSERT_TRUE(waitFor([&] { return student->openPlugin() == "Protractor"; }));

    std::uint8_t next = 1;
    for (; next <= 5; ++next) {
        lesson.push(numbered(next));
        tick();
    }
    broker_.kill();
    for (; next <= 10; ++next) {
        lesson.push(numbered(next));
        tick();
    }
    ASSERT_TRUE(waitFor([&] { return teacher.linkState() == LinkState::Down && student->linkState() == LinkState::Down; }));
    broker_.start();
    ASSERT_TRUE(waitFor([&] { return teacher.linkState() == LinkState::Up && student->linkState() == LinkState::Up; }));
    for (; next <= 15; ++next) {
        lesson.push(numbered(next));
        tick();
    }
    ASSERT_TRUE(waitFor([&] { return plugin.received.size() >= 15; }));
    waitFor([] { return false; }, 300);  // anything delivered twice would come now
    std::vector<Bytes> expected;
    for (std::uint8_t n = 1; n <= 15; ++n) expected.push_back(numbered(n));
    EXPECT_EQ(plugin.received, expected);
    EXPECT_EQ(teacherStates, (std::vector<LinkState>{LinkState::Up, LinkState::Down, LinkState::Up}));
}

// The example ACL: a student's account can write nothing of the teacher's, and asks for
// the state on its own sync topic only (the topic's last level is its client id).
TEST_F(ClassroomLinkTest, StudentAccountsWriteOnlyTheirOwnSyncTopic) {
    TeacherLink teacher(settings(ClassroomRole::Teacher));
    teacher.start();
    RecordingPlugin plugin;
    const auto student = recordingStudent(plugin);
    const auto roguePtr = studentClient("vemo-rogue");
    auto& rogue = *roguePtr;
    std::vector<std::string> answers;
    rogue.onConnected([&] { rogue.subscribe("vemo/demo/state/#", 1); });
    rogue.onMessage([&](const platform::MqttMessage& message) { answers.push_back(message.topic); });
    rogue.start();
    ASSERT_TRUE(holding(teacher));
    ASSERT_TRUE(waitFor([&] { return student->linkState() == LinkState::Up && rogue.connected(); }));
    ScriptedPlugin lesson;
    teacher.open("Protractor", lesson);
    ASSERT_TRUE(waitFor([&] { return student->openPlugin() == "Protractor"; }));

    rogue.publish("vemo/demo/plugin/Protractor", BlobMessage{teacher.session(), 1, numbered(66)}.encode(), 1, false);
    rogue.publish("vemo/demo/control", {'{', '}'}, 1, true);
    rogue.publish("vemo/demo/sync/vemo-victim", SyncRequest{5, 0, 0}.encode(), 1, false);
    rogue.publish("vemo/demo/sync/vemo-rogue", SyncRequest{6, 0, 0}.encode(), 1, false);
    lesson.push(numbered(1));
    tick();
    ASSERT_TRUE(waitFor([&] { return !plugin.received.empty() && !answers.empty(); }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(plugin.received, (std::vector<Bytes>{numbered(1)}));
    EXPECT_EQ(student->openPlugin(), "Protractor");
    EXPECT_EQ(answers, (std::vector<std::string>{"vemo/demo/state/vemo-rogue"}));
}

// A teacher's account without write rights in a classroom: the broker accepts its messages
// and passes none on. The teacher notices that its own never come back.
TEST_F(ClassroomLinkTest, ATeacherAccountWithoutWriteRightsSaysSo) {
    auto elsewhere = settings(ClassroomRole::Teacher);
    elsewhere.classroom = "other";  // the example ACL lets this account write vemo/demo/# only
    TeacherLink teacher(elsewhere);
    teacher.start();
    ASSERT_TRUE(holding(teacher));
    EXPECT_EQ(teacher.linkState(), LinkState::Up);
    for (int step = 0; step < 100 && teacher.linkState() == LinkState::Up; ++step) {
        waitFor([] { return false; }, 50);  // what it sent had time to come back
        advance(TeacherLink::controlIntervalMs / 10);
    }
    EXPECT_EQ(teacher.linkState(), LinkState::Unheard);
}

// A broker that cannot be reached at start shows the link down; the link comes up by
// itself once the broker does.
TEST_F(ClassroomLinkTest, UnreachableBrokerAtStartShowsTheLinkDownUntilItComes) {
    broker_.kill();
    RecordingPlugin plugin;
    const auto student = recordingStudent(plugin);
    ASSERT_TRUE(waitFor([&] { return student->linkState() == LinkState::Down; }));
    broker_.start();
    EXPECT_TRUE(waitFor([&] { return student->linkState() == LinkState::Up; }));
}

// Several addresses are tried in turn: the first refuses, the second is the broker.
TEST_F(ClassroomLinkTest, TheNextAddressIsTriedWhenOneFails) {
    const platform::testing::LoopbackListener refusing(platform::testing::LoopbackListener::Mode::Refusing);
    auto twoAddresses = settings(ClassroomRole::Student);
    twoAddresses.brokers.insert(twoAddresses.brokers.begin(),
                                *platform::MqttAddress::parse("127.0.0.1:" + std::to_string(refusing.port())));
    StudentLink student(twoAddresses, {});
    student.start();
    ASSERT_TRUE(waitFor([&] { return student.linkState() == LinkState::Up; }));
    EXPECT_TRUE(log().contains("connected to " + broker_.address()));
}

// A wrong password is shown as a refused account, not as a link that will come back; it
// is never logged.
TEST_F(ClassroomLinkTest, ARefusedLoginIsShownAsSuchWithoutLoggingThePassword) {
    auto wrong = settings(ClassroomRole::Teacher);
    wrong.password = "not-the-teachers-pw";
    TeacherLink teacher(wrong);
    teacher.start();
    ASSERT_TRUE(waitFor([&] { return teacher.linkState() == LinkState::Refused; }));
    EXPECT_TRUE(log().contains("refused"));
    for (const auto& line : log().lines()) EXPECT_EQ(line.find(wrong.password), std::string::npos) << line;
}

class ClassroomTlsTest : public platform::testing::ManualClockTest {
protected:
    ClassroomSettings settings(ClassroomRole role) const {
        ClassroomSettings settings;
        settings.brokers = {*platform::MqttAddress::parse(broker_.address())};
        settings.classroom = "demo";
        settings.role = role;
        const auto& account = role == ClassroomRole::Teacher ? teacher_ : student_;
        settings.user = account.user;
        settings.password = account.password;
        settings.caFile = broker_.caFile().string();
        return settings;
    }
    const platform::testing::BrokerAccount teacher_ = platform::testing::BrokerAccount::withNewPassword("teacher");
    const platform::testing::BrokerAccount student_ = platform::testing::BrokerAccount::withNewPassword("student");
    platform::testing::MosquittoBroker broker_{{teacher_, student_}, CLASSROOM_ACL_FILE, true};
};

// An mqtts:// address makes the link use TLS, trusting the configured authority only.
TEST_F(ClassroomTlsTest, BlobsTravelOverTlsAndAnUnknownAuthorityIsRefused) {
    ASSERT_EQ(broker_.address().rfind("mqtts://", 0), 0u);
    TeacherLink teacher(settings(ClassroomRole::Teacher));
    RecordingPlugin plugin;
    StudentHooks hooks;
    hooks.openPlugin = [&plugin](const std::string&) -> plugin_sdk::IPluginSDK* { return &plugin; };
    StudentLink student(settings(ClassroomRole::Student), std::move(hooks));
    auto untrusting = settings(ClassroomRole::Student);
    untrusting.caFile.clear();  // the system's authorities do not know the broker's
    StudentLink outsider(untrusting, {});
    teacher.start();
    student.start();
    outsider.start();
    ASSERT_TRUE(loop().runUntil([&] { return student.linkState() == LinkState::Up; }, 15000));
    for (int step = 0; step < 300 && !teacher.holdsClassroom(); ++step) {
        advance(100);
        loop().runUntil([&] { return teacher.holdsClassroom(); }, 50);
    }
    ASSERT_TRUE(teacher.holdsClassroom());
    ScriptedPlugin lesson;
    teacher.open("Protractor", lesson);
    // Once the student has the control message it has subscribed to the blobs as well.
    ASSERT_TRUE(loop().runUntil([&] { return student.openPlugin() == "Protractor"; }, 15000));
    lesson.push(numbered(1));
    advance(TeacherLink::collectIntervalMs);
    ASSERT_TRUE(loop().runUntil([&] { return plugin.received.size() == 1; }, 15000));
    EXPECT_EQ(plugin.received.front(), numbered(1));
    EXPECT_NE(outsider.linkState(), LinkState::Up);
}

}  // namespace
}  // namespace classroom::testing
