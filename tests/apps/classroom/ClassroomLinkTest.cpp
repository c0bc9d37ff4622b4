#include <gtest/gtest.h>

#include "ClassroomFixture.h"
#include "apps/classroom/BlobMessage.h"
#include "apps/classroom/CatchUp.h"
#include "platform/core/Object.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/InputDispatcher.h"
#include "platform/display/Stage.h"
#include "platform/host/ModuleLoader.h"
#include "platform/net/MqttClient.h"
#include "platform/testing/HeadlessStage.h"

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

using ClassroomLinkTest = ClassroomFixture;

// The teacher draws on its protractor; both students' protractors replay the same angle,
// every blob exactly once; closing it closes theirs.
TEST_F(ClassroomLinkTest, TeacherDrawingReachesTwoStudentsAndCloseFollows) {
    platform::testing::HeadlessStage stage;
    Protractor teacherCopy, firstCopy, secondCopy;
    stage->addChild(std::dynamic_pointer_cast<platform::DisplayObject>(teacherCopy.root));
    teacherCopy.contract().setupTeach();
    std::vector<std::string> closed;
    StudentLink first(settings(ClassroomRole::Student), protractorHooks(firstCopy, closed));
    StudentLink second(settings(ClassroomRole::Student), protractorHooks(secondCopy, closed));
    TeacherLink teacher(settings(ClassroomRole::Teacher));
    for (auto* link : {&first, &second}) link->start();
    teacher.start();
    ASSERT_TRUE(waitFor([&] {
        return teacher.linkState() == LinkState::Up && first.linkState() == LinkState::Up &&
               second.linkState() == LinkState::Up;
    }));

    teacher.open("Protractor", teacherCopy.contract());
    ASSERT_TRUE(waitFor([&] { return first.openPlugin() == "Protractor" && second.openPlugin() == "Protractor"; }));

    stage.input().pointerDown(100, 100);
    stage.input().pointerUp(100, 100);
    stage.input().pointerDown(200, 100);
    stage.input().pointerUp(200, 100);
    stage.input().pointerMove(200, 200);
    tick();
    stage.input().pointerMove(100, 200);
    tick();
    ASSERT_EQ(teacherCopy.label(), "90\u00B0");
    const auto sent = teacher.blobsSent();
    ASSERT_GE(sent, 2u);
    ASSERT_TRUE(waitFor([&] { return first.applied() == sent && second.applied() == sent; }));
    advance(200);  // the replay timers
    EXPECT_EQ(firstCopy.label(), "90\u00B0");
    EXPECT_EQ(secondCopy.label(), "90\u00B0");

    teacher.close();
    ASSERT_TRUE(waitFor([&] { return closed.size() == 2; }));
    EXPECT_EQ(first.openPlugin(), "");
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
    ASSERT_TRUE(waitFor([&] { return teacher.linkState() == LinkState::Up && student.linkState() == LinkState::Up; }));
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
    EXPECT_TRUE(log().contains("blob 2 of Protractor rejected, dropped"));
}

// A student who joins late gets the whole lesson in order before the live blobs, even when
// the retained catch-up is older than the newest blobs.
TEST_F(ClassroomLinkTest, LateStudentCatchesUpInOrder) {
    TeacherLink teacher(settings(ClassroomRole::Teacher));
    teacher.start();
    ASSERT_TRUE(waitFor([&] { return teacher.linkState() == LinkState::Up; }));
    ScriptedPlugin lesson;
    teacher.open("Protractor", lesson);
    for (std::uint8_t n = 1; n <= 3; ++n) {
        lesson.push(numbered(n));
        tick();
    }
    advance(TeacherLink::catchUpIntervalMs);  // the catch-up now holds 1 to 3
    for (std::uint8_t n = 4; n <= 5; ++n) {
        lesson.push(numbered(n));
        tick();
    }

    RecordingPlugin late;
    const auto student = recordingStudent(late);
    ASSERT_TRUE(waitFor([&] { return late.received.size() == 3 && !student->followsCatchUp(); }));
    lesson.push(numbered(6));
    tick();  // 6 arrives live before the catch-up holds 4 and 5: it waits
    ASSERT_TRUE(waitFor([&] { return student->followsCatchUp(); }));
    // The catch-up refresh falls due within the second.
    advance(TeacherLink::catchUpIntervalMs);
    ASSERT_TRUE(waitFor([&] { return late.received.size() == 6 && !student->followsCatchUp(); }));
    lesson.push(numbered(7));
    tick();
    ASSERT_TRUE(waitFor([&] { return late.received.size() == 7; }));
    std::vector<Bytes> expected;
    for (std::uint8_t n = 1; n <= 7; ++n) expected.push_back(numbered(n));
    EXPECT_EQ(late.received, expected);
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
    ASSERT_TRUE(waitFor([&] { return teacher.linkState() == LinkState::Up && student->linkState() == LinkState::Up; }));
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
    advance(TeacherLink::catchUpIntervalMs);
    ASSERT_TRUE(waitFor([&] { return plugin.received.size() >= 15; }));
    advance(TeacherLink::catchUpIntervalMs);
    waitFor([] { return false; }, 300);  // anything delivered twice would come now
    std::vector<Bytes> expected;
    for (std::uint8_t n = 1; n <= 15; ++n) expected.push_back(numbered(n));
    EXPECT_EQ(plugin.received, expected);
    EXPECT_EQ(teacherStates, (std::vector<LinkState>{LinkState::Up, LinkState::Down, LinkState::Up}));
}

// The example ACL: a student's account cannot publish on the teacher's topics.
TEST_F(ClassroomLinkTest, StudentPublishingOnTheTeachersTopicIsRefused) {
    TeacherLink teacher(settings(ClassroomRole::Teacher));
    teacher.start();
    RecordingPlugin plugin;
    const auto student = recordingStudent(plugin);
    const auto roguePtr = studentClient("rogue");
    auto& rogue = *roguePtr;
    rogue.start();
    ASSERT_TRUE(waitFor([&] {
        return teacher.linkState() == LinkState::Up && student->linkState() == LinkState::Up && rogue.connected();
    }));
    ScriptedPlugin lesson;
    teacher.open("Protractor", lesson);
    ASSERT_TRUE(waitFor([&] { return student->openPlugin() == "Protractor"; }));

    rogue.publish("vemo/demo/plugin/Protractor", BlobMessage{teacher.session(), 1, numbered(66)}.encode(), 1, false);
    rogue.publish("vemo/demo/control", {'{', '}'}, 1, true);
    lesson.push(numbered(1));
    tick();
    ASSERT_TRUE(waitFor([&] { return !plugin.received.empty(); }));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(plugin.received, (std::vector<Bytes>{numbered(1)}));
    EXPECT_EQ(student->openPlugin(), "Protractor");
}

// A broker that cannot be reached at start shows the link down; the link comes up by
// itself once the broker does.
TEST_F(ClassroomLinkTest, UnreachableBrokerAtStartShowsTheLinkDownUntilItComes) {
    broker_.kill();
    TeacherLink teacher(settings(ClassroomRole::Teacher));
    teacher.start();
    ASSERT_TRUE(waitFor([&] { return teacher.linkState() == LinkState::Down; }));
    broker_.start();
    EXPECT_TRUE(waitFor([&] { return teacher.linkState() == LinkState::Up; }));
}

// A wrong password keeps the link down and is retried; the password is never logged.
TEST_F(ClassroomLinkTest, RefusedLoginShowsTheLinkDownWithoutLoggingThePassword) {
    auto wrong = settings(ClassroomRole::Teacher);
    wrong.password = "not-the-teachers-pw";
    TeacherLink teacher(wrong);
    teacher.start();
    ASSERT_TRUE(waitFor([&] { return teacher.linkState() == LinkState::Down; }));
    EXPECT_TRUE(log().contains("refused"));
    for (const auto& line : log().lines()) EXPECT_EQ(line.find(wrong.password), std::string::npos) << line;
}

}  // namespace
}  // namespace classroom::testing

namespace classroom::testing {
namespace {

// Catch-up refreshes go out at most once a second however often blobs come, and the
// last one holds the whole lesson.
TEST_F(ClassroomLinkTest, CatchUpIsRefreshedAtMostOnceASecond) {
    TeacherLink teacher(settings(ClassroomRole::Teacher));
    teacher.start();
    const auto watcherPtr = studentClient("watcher");
    auto& watcher = *watcherPtr;
    std::vector<Bytes> catchUps;
    watcher.onConnected([&] { watcher.subscribe("vemo/demo/catchup/Protractor", 1); });
    watcher.onMessage([&](const std::string&, const Bytes& payload) { catchUps.push_back(payload); });
    watcher.start();
    ASSERT_TRUE(waitFor([&] { return teacher.linkState() == LinkState::Up && watcher.connected(); }));
    waitFor([] { return false; }, 200);  // the subscription taken

    ScriptedPlugin lesson;
    teacher.open("Protractor", lesson);  // the first catch-up: empty
    for (std::uint8_t n = 1; n <= 15; ++n) {
        lesson.push(numbered(n));
        tick();  // the second falls due at 1000 ms
    }
    advance(500);  // the third at 2000 ms
    ASSERT_TRUE(waitFor([&] { return catchUps.size() == 3; }));
    waitFor([] { return false; }, 200);
    ASSERT_EQ(catchUps.size(), 3u);
    const auto last = CatchUp::decode(catchUps.back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->session, teacher.session());
    EXPECT_EQ(last->blobs.size(), 15u);
    EXPECT_EQ(CatchUp::decode(catchUps[1])->blobs.size(), 9u);
}

class ClassroomTlsTest : public platform::testing::ManualClockTest {
protected:
    ClassroomSettings settings(ClassroomRole role) const {
        ClassroomSettings settings;
        settings.broker = *platform::MqttAddress::parse(broker_.address());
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
    ASSERT_TRUE(loop().runUntil([&] { return teacher.linkState() == LinkState::Up && student.linkState() == LinkState::Up; },
                                15000));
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
