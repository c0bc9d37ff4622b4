// The classroom protocol between the links, on a broker in memory and the manual clock:
// catch-up on request, presence, two teachers, a teacher nobody hears, and the limits on
// what a student takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "MemoryClassroom.h"
#include "apps/classroom/BlobMessage.h"
#include "apps/classroom/ControlMessage.h"
#include "apps/classroom/NoticeMessage.h"
#include "apps/classroom/PresenceMessage.h"
#include "apps/classroom/SyncAnswer.h"
#include "apps/classroom/SyncRequest.h"
#include "platform/host/ModuleLoader.h"

namespace classroom::testing {
namespace {

using platform::Bytes;

std::string topic(const std::string& rest) { return "vemo/demo/" + rest; }

Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

// A blob of the number n, `count` times.
Bytes repeated(std::int32_t n, std::size_t count) {
    Bytes blob;
    for (std::size_t i = 0; i < count; ++i) {
        for (int shift = 24; shift >= 0; shift -= 8) blob.push_back(static_cast<std::uint8_t>(n >> shift));
    }
    return blob;
}

using ClassroomProtocolTest = MemoryClassroom;

// A student that joins late is sent the plug-in's snapshot, not the lesson's history: one
// update shows the teacher's state, and the live blobs follow on from it. Nothing of it is
// left retained on the broker.
TEST_F(ClassroomProtocolTest, ALateJoinerIsShownTheTeachersStateAtOnce) {
    auto& t = teacher();
    t.link->open("Numbers", t.plugin);
    EXPECT_TRUE(t.channel->lessonRunning);
    teach(t, 1, 200);

    auto& s = student();
    EXPECT_EQ(s.opened, (std::vector<std::string>{"Numbers"}));
    EXPECT_EQ(s.link->applied(), 200u);
    EXPECT_EQ(s.copy().updates, 1u);
    EXPECT_EQ(s.copy().received, (std::vector<std::int32_t>{200}));
    teach(t, 201, 202);
    EXPECT_EQ(s.copy().received, (std::vector<std::int32_t>{200, 201, 202}));
    EXPECT_EQ(s.link->linkState(), LinkState::Up);
    EXPECT_EQ(t.link->linkState(), LinkState::Up) << "its own messages come back";
    for (const auto& [name, payload] : broker_.retained) {
        EXPECT_TRUE(name == topic("control") || name == topic("presence")) << name;
    }
}

// A student that lost its connection asks again when it is back: a few missing blobs come
// as they were, a long absence as the snapshot.
TEST_F(ClassroomProtocolTest, AReconnectingStudentGetsWhatItMissed) {
    struct Case {
        std::int32_t missed;
        std::size_t updates;  // after the first ten
        std::vector<std::int32_t> received;
    };
    const std::vector<Case> cases{
        {3, 3, {11, 12, 13}},
        {TeacherLink::gapBlobs + 1, 1, {10 + TeacherLink::gapBlobs + 1}},
    };
    for (const auto& c : cases) {
        auto& t = teacher("vemo-t" + std::to_string(c.missed));
        t.link->open("Numbers", t.plugin);
        auto& s = student("vemo-s" + std::to_string(c.missed));
        teach(t, 1, 10);
        ASSERT_EQ(s.link->applied(), 10u);
        broker_.drop(*s.channel);
        teach(t, 11, 10 + c.missed);
        connect(s);
        EXPECT_EQ(s.link->applied(), std::uint32_t(10 + c.missed)) << c.missed;
        EXPECT_EQ(s.copy().updates, 10 + c.updates) << c.missed;
        const std::vector<std::int32_t> after(s.copy().received.begin() + 10, s.copy().received.end());
        EXPECT_EQ(after, c.received) << c.missed;
        t.link->leave(std::chrono::milliseconds(0));
        settle();
    }
}

// One blob lost on the way: the next one waits while the student asks, and both are then
// applied in order. When the teacher then goes quiet, the control state it sends every few
// seconds shows what is missing.
TEST_F(ClassroomProtocolTest, ALostBlobIsAskedForByTheNextOneOrByTheControlState) {
    auto& t = teacher();
    t.link->open("Numbers", t.plugin);
    auto& s = student();
    teach(t, 1, 10);
    s.channel->up = false;
    teach(t, 11, 11);
    s.channel->up = true;
    teach(t, 12, 12);
    EXPECT_EQ(s.copy().received, oneTo(12));

    s.channel->up = false;
    teach(t, 13, 13);
    s.channel->up = true;
    pass(TeacherLink::controlIntervalMs + StudentLink::gapGraceMs);
    EXPECT_EQ(s.copy().received, oneTo(13));
    EXPECT_FALSE(s.link->asking());
}

// A plug-in without the snapshot addition: its late joiners get the blobs the teacher
// still keeps, from the first kept on, and the teacher says that the start is missed.
TEST_F(ClassroomProtocolTest, WithoutASnapshotALateJoinerGetsTheBlobsKept) {
    auto& t = teacher();
    ScriptedPlugin lesson;
    t.link->open("Numbers", lesson);
    const std::size_t perBlob = 256;  // 1 KiB each
    const std::int32_t blobs = 40;
    for (std::int32_t n = 1; n <= blobs; ++n) {
        lesson.push(repeated(n, perBlob));
        tick();
    }
    EXPECT_TRUE(log().contains("Numbers gives no snapshot"));
    auto& s = student();
    const auto kept = static_cast<std::int32_t>(TeacherLink::keptBlobBytes / (perBlob * 4));
    EXPECT_EQ(s.link->applied(), std::uint32_t(blobs));
    EXPECT_EQ(s.copy().updates, std::size_t(kept));
    EXPECT_EQ(s.copy().received.front(), blobs - kept + 1);
    EXPECT_EQ(s.copy().received.back(), blobs);
}

// The real protractor left idle hands out its "no records" blob (a count of 0) at every
// collect; none of them goes out. What is relayed is what the lesson had.
TEST_F(ClassroomProtocolTest, AnIdleProtractorPublishesNoBlobs) {
    const auto root = platform::ModuleLoader::loadFile(PROTRACTOR_MODULE_PATH);
    auto& protractor = *std::dynamic_pointer_cast<plugin_sdk::IPluginSDK>(root);
    auto& t = teacher();
    t.link->open("Protractor", protractor);
    pass(60000);
    EXPECT_EQ(t.channel->publishedTo("/plugin/Protractor"), 0u);
    EXPECT_EQ(t.link->close(), 0u);

    t.link->open("Numbers", t.plugin);
    teach(t, 1, 7);
    t.plugin.record(8);  // not yet collected: closing collects it
    EXPECT_EQ(t.link->close(), 8u);
    EXPECT_EQ(t.channel->publishedTo("/plugin/Numbers"), 8u);
    EXPECT_FALSE(t.channel->lessonRunning);
}

// The teacher's device leaves, in good order or by vanishing (the broker then publishes its
// will): the students close the tool and say so; the next teacher's lesson is followed.
TEST_F(ClassroomProtocolTest, WhenTheTeacherLeavesTheToolClosesAndTheNextLessonIsFollowed) {
    for (const bool vanishes : {false, true}) {
        SCOPED_TRACE(vanishes ? "vanishes" : "leaves");
        const std::string suffix = vanishes ? "-v" : "-l";
        auto& first = teacher("vemo-first" + suffix);
        first.link->open("Numbers", first.plugin);
        auto& s = student("vemo-student" + suffix);
        teach(first, 1, 3);
        if (vanishes) {
            broker_.drop(*first.channel);
            settle();
        } else {
            first.link->leave(std::chrono::milliseconds(0));
            settle();
        }
        EXPECT_EQ(s.closed, (std::vector<std::string>{"Numbers"}));
        EXPECT_TRUE(s.link->teacherGone());
        EXPECT_EQ(s.link->linkState(), LinkState::TeacherGone);
        EXPECT_EQ(s.link->openPlugin(), "");

        auto& next = teacher("vemo-next" + suffix);
        next.link->open("Numbers", next.plugin);
        teach(next, 1, 2);
        EXPECT_EQ(s.opened.size(), 2u);
        EXPECT_EQ(s.copy().received, oneTo(2));
        EXPECT_EQ(s.link->linkState(), LinkState::Up);
        next.link->leave(std::chrono::milliseconds(0));
        settle();
    }
}

// Retained copies are hints: a dead teacher's "open" opens nothing while its goodbye is
// stored too, and an out-of-date one is put right by the teacher's answer.
TEST_F(ClassroomProtocolTest, StaleRetainedCopiesAreCorrectedByTheTeachersAnswer) {
    broker_.inject(topic("presence"), PresenceMessage{false, "vemo-dead", 0}.encode(), true);
    broker_.inject(topic("control"), ControlMessage{true, "Numbers", 5, 9, "vemo-dead", 1000}.encode(), true);
    auto& early = student("vemo-early");
    pass(StudentLink::syncRetryMaxMs);
    EXPECT_TRUE(early.opened.empty());
    EXPECT_EQ(early.link->linkState(), LinkState::TeacherGone);

    auto& t = teacher();
    t.link->open("Numbers", t.plugin);
    teach(t, 1, 4);
    EXPECT_EQ(early.copy().received, oneTo(4));
    // A node that kept an old lesson's "open" and no presence: the late joiner opens it, and
    // the answer moves it to the lesson that runs.
    broker_.retained.erase(topic("presence"));
    broker_.retained[topic("control")] = ControlMessage{true, "Old", 5, 9, "vemo-teacher", 1000}.encode();
    auto& late = student("vemo-late");
    EXPECT_EQ(late.opened, (std::vector<std::string>{"Old", "Numbers"}));
    EXPECT_EQ(late.closed, (std::vector<std::string>{"Old"}));
    EXPECT_EQ(late.link->applied(), 4u);
    EXPECT_EQ(late.copy().received, oneTo(4)) << "a short lesson comes as it was";
}

// A second teacher's device in the classroom is told within its claim window and publishes
// nothing; the one that has held the classroom longer keeps it, whatever the names, and
// within the margin both take the smaller name. When the holder leaves, the other takes over.
TEST_F(ClassroomProtocolTest, ASecondTeacherYieldsAndTakesOverWhenTheFirstLeaves) {
    struct Case {
        std::string first, second;
        std::int64_t headStartMs;
        bool secondYields;
    };
    const std::vector<Case> cases{
        {"vemo-z1", "vemo-a1", 5000, true},  // held longer
        {"vemo-b2", "vemo-a2", 0, false},    // within the margin: the smaller name
        {"vemo-a3", "vemo-b3", 0, true},
        {"vemo-b4", "vemo-a4", 500, true},  // held briefly, yet held: a newcomer only asks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " then " + c.second);
        auto& first = c.headStartMs > 0 ? teacher(c.first) : connectingTeacher(c.first);
        pass(c.headStartMs);
        first.link->open("Numbers", first.plugin);
        auto& s = student("vemo-s-" + c.second);
        auto& second = connectingTeacher(c.second);
        pass(TeacherLink::claimWindowMs);
        auto& yielding = c.secondYields ? second : first;
        auto& holding = c.secondYields ? first : second;
        EXPECT_EQ(yielding.link->linkState(), LinkState::AnotherTeacher);
        EXPECT_TRUE(holding.link->holdsClassroom());
        yielding.link->open("Other", yielding.plugin);
        const auto before = yielding.channel->published.size();
        teach(yielding, 1, 3);
        EXPECT_EQ(yielding.channel->published.size(), before) << "the second device publishes nothing";
        EXPECT_TRUE(log().contains("another teacher's device (" + holding.link->device() + ") holds the classroom"));

        holding.link->leave(std::chrono::milliseconds(0));
        pass(TeacherLink::claimWindowMs);
        EXPECT_TRUE(yielding.link->holdsClassroom());
        EXPECT_EQ(yielding.link->linkState(), LinkState::Up);
        EXPECT_EQ(s.link->openPlugin(), "Other");
        EXPECT_EQ(s.link->linkState(), LinkState::Up);
        yielding.link->leave(std::chrono::milliseconds(0));
        settle();
    }
}

// A holder that vanished without its will reaching anyone is taken to be gone once silent.
TEST_F(ClassroomProtocolTest, ASilentHolderIsTakenOverAfterAWhile) {
    auto& first = teacher("vemo-a");
    auto& second = connectingTeacher("vemo-b");
    pass(TeacherLink::claimWindowMs);
    ASSERT_EQ(second.link->linkState(), LinkState::AnotherTeacher);
    first.channel->up = false;  // its connection hangs: no goodbye, no will
    pass(TeacherLink::holderSilenceMs + TeacherLink::controlIntervalMs + TeacherLink::claimWindowMs);
    EXPECT_TRUE(second.link->holdsClassroom());
}

// A teacher's account that may not write the classroom's topics: the broker takes the
// messages and passes none on. The teacher notices that its own never come back.
TEST_F(ClassroomProtocolTest, ATeacherWhoseMessagesNeverComeBackSaysSo) {
    auto& t = connectingTeacher("vemo-unheard", false);
    pass(TeacherLink::claimWindowMs);
    ASSERT_TRUE(t.link->holdsClassroom());
    ASSERT_EQ(t.link->linkState(), LinkState::Up);
    pass(TeacherLink::echoLimitMs + TeacherLink::controlIntervalMs);
    EXPECT_EQ(t.link->linkState(), LinkState::Unheard);
    EXPECT_TRUE(log().contains("nothing this device publishes comes back: its account may not write vemo/demo/#"));

    t.channel->mayWrite = true;  // the school mends its ACL
    pass(TeacherLink::controlIntervalMs);
    EXPECT_EQ(t.link->linkState(), LinkState::Up);
}

// The teacher's notice reaches every student's screen; stored and foreign ones do not.
TEST_F(ClassroomProtocolTest, TheTeachersNoticeIsShownOnTheStudentsScreens) {
    auto& t = teacher();
    broker_.inject(topic("notice"), NoticeMessage{"旧的提示", "vemo-teacher"}.encode(), true);
    auto& s = student();
    auto& other = student("vemo-other");
    ASSERT_TRUE(t.link->sendNotice("同学们好，准备上课"));
    broker_.inject(topic("notice"), NoticeMessage{"别的老师", "vemo-stranger"}.encode(), false);
    settle();
    auto& late = student("vemo-late");
    for (const auto* student : {&s, &other}) EXPECT_EQ(student->notices, (std::vector<std::string>{"同学们好，准备上课"}));
    EXPECT_TRUE(late.notices.empty());
}

// Hostile messages from an account that may publish under the classroom: each is dropped
// with a log line, and the lesson goes on.
TEST_F(ClassroomProtocolTest, WhatIsOverTheLimitsIsDroppedAndTheLessonGoesOn) {
    auto& t = teacher();
    t.link->open("Numbers", t.plugin);
    auto& s = student();
    teach(t, 1, 1);
    // Blobs numbered as the teacher's next one, when they are taken.
    const auto blob = [&](std::optional<std::uint32_t> sequence, Bytes payload) {
        return [&, sequence, payload] {
            return BlobMessage{t.link->session(), sequence.value_or(t.link->blobsSent() + 1), payload}.encode();
        };
    };
    const auto answer = [&](std::size_t blobs, std::size_t blobBytes) {
        return [&, blobs, blobBytes] {
            SyncAnswer a;
            a.nonce = 1;
            a.control = ControlMessage{true, "Numbers", t.link->session(), 1, "vemo-teacher", 0};
            a.catchUp.session = t.link->session();
            for (std::size_t i = 0; i < blobs; ++i) a.catchUp.add(Bytes(blobBytes, 0));
            return a.encode();
        };
    };
    const auto fixed = [](Bytes payload) { return [payload] { return payload; }; };
    std::string deep = "{\"action\":\"open\",\"x\":";
    for (int i = 0; i < 10; ++i) deep += "[";
    for (int i = 0; i < 10; ++i) deep += "]";
    deep += "}";
    struct Case {
        std::string where;
        std::function<Bytes()> payload;
        std::string logged;
    };
    const std::vector<Case> cases{
        {"control", fixed(text("{\"action\":\"open\",\"pad\":\"" + std::string(3000, 'x') + "\"}")),
         "control message dropped"},
        {"control", fixed(text(deep)), "control message dropped"},
        {"control", fixed(text(R"({"action":"open","plugin":"../../bin/sh","session":1})")), "control message dropped"},
        {"presence", fixed(text(R"({"presence":"maybe"})")), "presence message dropped"},
        {"notice", fixed(NoticeMessage{std::string(300, 'a'), "vemo-teacher"}.encode()), "notice dropped"},
        {"notice", fixed(NoticeMessage{"ring\a", "vemo-teacher"}.encode()), "notice dropped"},
        {"plugin/Numbers", blob(std::nullopt, Bytes(70000, 0)), "blob dropped: 70008 bytes"},
        {"plugin/Numbers", blob(0x80000000u, repeated(9, 1)), "blob dropped: number 2147483648 is more than 1000 ahead"},
        {"plugin/Numbers", blob(std::nullopt, repeated(9, 3000)), "blob dropped: 3000 records, over the limit of 2000"},
        {"state/vemo-student", answer(5000, 0), "answer dropped"},
        {"state/vemo-student", answer(2, 300 * 1024), "answer dropped"},
    };
    const auto linesWith = [&](const std::string& fragment) {
        return std::count_if(log().lines().begin(), log().lines().end(),
                             [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
    };
    std::int32_t next = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where + " " + c.logged);
        const auto before = linesWith(c.logged);
        broker_.inject(topic(c.where), c.payload(), false);
        settle();
        EXPECT_GT(linesWith(c.logged), before);
        // A dropped blob may have taken the number of the teacher's next one: the one after
        // shows the lesson goes on.
        teach(t, next, next + 1);
        EXPECT_EQ(s.link->applied(), t.link->blobsSent());
        EXPECT_EQ(s.copy().shown, next + 1);
        next += 2;
        pass(DropLog::intervalMs);  // every case logs afresh
    }
    EXPECT_EQ(s.link->openPlugin(), "Numbers");
}

// Floods: ten thousand blobs far ahead, hundreds just ahead, dozens of plug-in opens. The
// memory and the plug-ins loaded stay bounded, the log holds a line per kind, and the
// lesson is in step again afterwards.
TEST_F(ClassroomProtocolTest, FloodsStayBounded) {
    auto& t = teacher();
    t.link->open("Numbers", t.plugin);
    auto& s = student();
    teach(t, 1, 1);
    const std::size_t linesBefore = log().lines().size();
    for (std::uint32_t i = 0; i < 10001; ++i) {
        broker_.inject(topic("plugin/Numbers"), BlobMessage{t.link->session(), 0x80000000u + i, repeated(7, 1)}.encode(),
                       false);
    }
    settle();
    EXPECT_LE(log().lines().size() - linesBefore, 3u);
    for (std::uint32_t i = 0; i < 300; ++i) {
        broker_.inject(topic("plugin/Numbers"), BlobMessage{t.link->session(), 3 + i, repeated(7, 1)}.encode(), false);
    }
    teach(t, 2, 2);
    EXPECT_EQ(s.link->applied(), 2 + StudentLimits{}.waitingBlobs) << "the early ones filled in once the gap was";
    pass(TeacherLink::controlIntervalMs);  // the control state shows the student ahead of the teacher
    EXPECT_EQ(s.link->applied(), 2u);
    EXPECT_EQ(s.copy().shown, 2);

    for (std::uint32_t session = 1; session <= 30; ++session) {
        broker_.inject(topic("control"), ControlMessage{true, "Numbers", session, 0, "vemo-teacher", 0}.encode(), false);
    }
    settle();
    StudentLimits limits;
    EXPECT_LE(s.opened.size(), std::size_t(limits.opensPerMinute) + 1);
    EXPECT_TRUE(log().contains("plug-in open dropped: more than 20 in a minute"));
    pass(60000);  // the window passes; the teacher's control state brings the lesson back
    EXPECT_EQ(s.link->session(), t.link->session());
    teach(t, 3, 3);
    EXPECT_EQ(s.copy().shown, 3);
}

// What the teacher takes from students: only requests on a sync topic that names a device,
// that it understands, one per device in a short while.
TEST_F(ClassroomProtocolTest, TheTeacherAnswersOnlyUsableRequests) {
    auto& t = teacher();
    t.link->open("Numbers", t.plugin);
    const auto request = SyncRequest{7, 0, 0}.encode();
    struct Case {
        std::string device;
        Bytes payload;
        std::size_t answers;
    };
    const std::vector<Case> cases{
        {"vemo-a", request, 1},
        {"vemo-a", request, 0},  // again at once
        {"bad%20name", request, 0},
        {"vemo-b", text("{\"nonce\":0}"), 0},
        {"vemo-b", text("not json"), 0},
        {"vemo-b", request, 1},
    };
    for (const auto& c : cases) {
        const auto before = t.channel->publishedTo("/state/" + c.device);
        broker_.inject(topic("sync/" + c.device), c.payload, false);
        settle();
        EXPECT_EQ(t.channel->publishedTo("/state/" + c.device) - before, c.answers) << c.device;
    }
}

}  // namespace
}  // namespace classroom::testing
