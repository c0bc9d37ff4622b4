#include "tests/e2e/classroom_brokers/LessonAcrossBrokers.h"

#include <cmath>
#include <iostream>
#include <sstream>

namespace classroom_e2e {
namespace {

// The teacher opens the protractor, sets the vertex and the first arm, then turns the second
// arm in short bursts of moves at the given times. A burst passes above the first arm and
// ends below it, at an angle that no other burst passes or ends at, so a student left
// behind never looks in step.
std::string teacherScript(const std::vector<int>& bursts) {
    constexpr double pi = 3.14159265358979;
    const auto point = [](double degrees) {
        const double a = degrees * pi / 180;
        return std::to_string(static_cast<int>(500 + 150 * std::cos(a))) + " " +
               std::to_string(static_cast<int>(400 + 150 * std::sin(a)));
    };
    std::ostringstream script;
    script << "at 1500 click 556 124\nat 2500 click 500 400\nat 2700 click 600 400\n";
    for (std::size_t burst = 0; burst < bursts.size(); ++burst) {
        const int at = bursts[burst];
        const double end = 15 + 2 * static_cast<double>(burst);  // below the first arm, up to 175 degrees
        script << "at " << at << " move " << point(-end) << "\n"
               << "at " << at + 100 << " move " << point(-end - 1) << "\n"
               << "at " << at + 200 << " move " << point(end) << "\n";
    }
    return script.str();
}

// The same drawing: the same objects, texts and flags, and places and sizes within a pixel.
// The teacher draws at the exact pointer position, a student's copy at the stored,
// truncated one.
bool sameDrawing(const nlohmann::json& teacher, const nlohmann::json& student) {
    if (teacher.is_number() && student.is_number()) return std::abs(teacher.get<double>() - student.get<double>()) < 1.5;
    if (teacher.type() != student.type() || teacher.size() != student.size()) return false;
    if (teacher.is_object()) {
        for (const auto& [key, value] : teacher.items())
            if (!student.contains(key) || !sameDrawing(value, student[key])) return false;
        return true;
    }
    if (teacher.is_array()) {
        for (std::size_t i = 0; i < teacher.size(); ++i)
            if (!sameDrawing(teacher[i], student[i])) return false;
        return true;
    }
    return teacher == student;
}

// Whether a text field in the tree shows something (the protractor's angle, once drawn).
bool showsText(const nlohmann::json& node) {
    if (!node.value("text", "").empty()) return true;
    if (node.contains("children"))
        for (const auto& child : node["children"])
            if (showsText(child)) return true;
    return false;
}

long long ms(Clock::duration span) { return std::chrono::duration_cast<std::chrono::milliseconds>(span).count(); }

}  // namespace

void LessonAcrossBrokers::SetUp() {
    ManualClockTest::SetUp();
    for (const char* path : {"/vado/", "/backup/vado/"}) server_.serve(path, R"({"code":0,"data":[]})", "application/json");
    setup_ = GetParam().make(accounts_);
}

void LessonAcrossBrokers::TearDown() {
    if (HasFailure()) {
        std::vector<ClassroomDevice*> all;
        for (auto& device : devices_) all.push_back(device.get());
        std::cout << report(all) << "---- brokers\n" << setup_->logText() << "\n";
    }
    for (auto& device : devices_) device->askToStop();
    for (auto& device : devices_) device->stop();
    observers_.clear();
    devices_.clear();
    setup_.reset();
    ManualClockTest::TearDown();
}

ClassroomDevice& LessonAcrossBrokers::startTeacher() {
    devices_.push_back(std::make_unique<ClassroomDevice>(
        work_.path(), ClassroomDevice::Setup{"teacher", "teacher", accounts_.teacher, setup_->addressesFrom(0), classroom},
        server_.url(""), keys_));
    teacher_ = devices_.back().get();
    teacher_->start(teacherScript(burstTimes()), lessonSeconds);
    // The script's clock, from the first move of its first burst showing on the teacher's screen.
    const bool drawing = waitUntil(
        [this] {
            const auto area = teacher_->pluginArea();
            return area && showsText(*area);
        },
        std::chrono::seconds(180));
    scriptStart_ = Clock::now() - std::chrono::milliseconds(burstTimes().front() + ClassroomDevice::dumpEveryMs / 2);
    EXPECT_TRUE(drawing) << teacher_->log();
    return *teacher_;
}

ClassroomDevice& LessonAcrossBrokers::startStudent(const std::string& name, std::size_t node) {
    devices_.push_back(std::make_unique<ClassroomDevice>(
        work_.path(), ClassroomDevice::Setup{name, "student", accounts_.student, setup_->addressesFrom(node), classroom},
        server_.url(""), keys_));
    auto& student = *devices_.back();
    student.start("", lessonSeconds);
    students_.push_back(&student);
    return student;
}

bool LessonAcrossBrokers::waitUntil(const std::function<bool()>& done, Clock::duration limit) {
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        loop().runUntil([] { return false; }, 50);
    }
    return true;
}

std::optional<Clock::time_point> LessonAcrossBrokers::linkUp(const ClassroomDevice& device) {
    if (!waitUntil([&] { return device.logged("[VEMO.wexa] classroom link up"); }, std::chrono::seconds(120))) return std::nullopt;
    return Clock::now();
}

bool LessonAcrossBrokers::inStep(const ClassroomDevice& student) const {
    const auto teacher = teacher_->pluginArea();
    if (!teacher || !showsText(*teacher)) return false;  // nothing drawn yet
    const auto own = student.pluginArea();
    return own && sameDrawing(*teacher, *own);
}

std::vector<std::optional<Clock::duration>> LessonAcrossBrokers::untilInStep(const std::vector<ClassroomDevice*>& students,
                                                                             Clock::time_point since, Clock::duration limit) {
    std::vector<std::optional<Clock::duration>> taken(students.size());
    waitUntil(
        [&] {
            bool all = true;
            for (std::size_t s = 0; s < students.size(); ++s) {
                if (!taken[s] && inStep(*students[s])) taken[s] = Clock::now() - since;
                all = all && taken[s].has_value();
            }
            return all;
        },
        limit);
    return taken;
}

// A burst every few seconds while the class gathers, then lone bursts, each followed by a
// long quiet: a student that missed one and waits for the teacher's next blob stays behind.
std::vector<int> LessonAcrossBrokers::burstTimes() {
    std::vector<int> times;
    for (int at = 3000; at < 45000; at += 7500) times.push_back(at);
    for (int at = 60000; at + quietMs < lessonSeconds * 1000; at += quietMs) times.push_back(at);
    return times;
}

bool LessonAcrossBrokers::teacherMovedOn(const std::optional<nlohmann::json>& before) {
    return waitUntil([&] { return teacher_->pluginArea() != before; }, std::chrono::seconds(10));
}

void LessonAcrossBrokers::waitForBurst(bool lone) {
    const auto sinceStart = ms(Clock::now() - scriptStart_);
    const auto times = burstTimes();
    for (std::size_t b = 0; b < times.size(); ++b) {
        const bool quietAfter = b + 1 == times.size() || times[b + 1] - times[b] >= quietMs;
        if (times[b] - burstLeadMs > sinceStart && (quietAfter || !lone)) {
            waitFor(scriptStart_ + std::chrono::milliseconds(times[b] - burstLeadMs) - Clock::now());
            return;
        }
    }
    ADD_FAILURE() << "the lesson has no burst left";
}

void LessonAcrossBrokers::observeEveryNode() {
    for (std::size_t node = observers_.size(); node < setup_->nodes(); ++node)
        observers_.push_back(std::make_unique<BlobObserver>(setup_->address(node), accounts_.student, classroom,
                                                            "vemo-observer-" + std::to_string(node)));
    EXPECT_TRUE(waitUntil(
        [this] {
            for (const auto& observer : observers_)
                if (!observer->connected()) return false;
            return true;
        },
        std::chrono::seconds(60)));
    waitFor(std::chrono::seconds(2));  // for what a kept session held while its node was away
}

// Late joiners, one on each node, while the teacher is between bursts: from each one's link
// coming up to its plug-in area showing the teacher's drawing.
void LessonAcrossBrokers::lateJoinersOnEveryNode(std::ostream& figures) {
    waitForBurst(false);
    waitFor(std::chrono::milliseconds(600));
    std::vector<ClassroomDevice*> late;
    for (std::size_t node = 0; node < setup_->nodes(); ++node)
        late.push_back(&startStudent("late-" + std::to_string(node), node));
    std::vector<std::optional<Clock::time_point>> up(late.size()), shown(late.size());
    waitUntil(
        [&] {
            bool all = true;
            for (std::size_t s = 0; s < late.size(); ++s) {
                if (!up[s] && late[s]->logged("[VEMO.wexa] classroom link up")) up[s] = Clock::now();
                if (up[s] && !shown[s] && inStep(*late[s])) shown[s] = Clock::now();
                all = all && shown[s];
            }
            return all;
        },
        stepLimit + std::chrono::seconds(60));
    for (std::size_t s = 0; s < late.size(); ++s) {
        EXPECT_TRUE(shown[s]) << report({late[s]});
        if (shown[s]) figures << " " << ms(*shown[s] - *up[s]) << " ms";
    }
}

// The node is killed just before a lone burst, which the students there (or the teacher)
// miss while they move to another node (or wait for the only one to come back); every
// student must then show the teacher's drawing while the teacher stays idle. The node is
// started again afterwards.
void LessonAcrossBrokers::killAndRecover(std::size_t node, const char* whose, std::ostream& figures) {
    waitForBurst(true);
    const auto before = teacher_->pluginArea();
    const auto killed = Clock::now();
    setup_->kill(node);
    if (setup_->nodes() == 1) {
        waitFor(std::chrono::seconds(1));
        setup_->restart(node);
    }
    EXPECT_TRUE(teacherMovedOn(before)) << "the teacher went on drawing";
    const auto drewAgain = Clock::now();
    long long slowest = 0;
    std::size_t stale = 0;
    std::ostringstream each;
    // Before the teacher's next blob: what the students catch up on, they asked for.
    const auto taken = untilInStep(students_, killed, std::chrono::milliseconds(quietMs - 5000));
    for (std::size_t s = 0; s < taken.size(); ++s) {
        if (taken[s]) slowest = std::max(slowest, ms(*taken[s]));
        else ++stale;
        each << " " << students_[s]->name() << " " << (taken[s] ? std::to_string(ms(*taken[s])) : "stale");
    }
    figures << "; node killed under the " << whose << ": back in step " << slowest << " ms after the kill ("
            << each.str().substr(1) << "; the teacher drew again after " << ms(drewAgain - killed) << " ms), " << stale
            << " students stale";
    EXPECT_EQ(stale, 0u) << report(students_);
    if (setup_->nodes() > 1) setup_->restart(node);
}

std::string LessonAcrossBrokers::blobTallies() const {
    std::map<std::uint32_t, std::uint32_t> sent;
    for (const auto& observer : observers_)
        for (const auto& [session, highest] : observer->highest()) sent[session] = std::max(sent[session], highest);
    std::uint32_t total = 0;
    for (const auto& [session, highest] : sent) total += highest;
    std::ostringstream text;
    text << " " << total << " sent";
    for (std::size_t node = 0; node < observers_.size(); ++node) {
        const BlobTally tally = observers_[node]->tally(sent);
        text << ", node " << node << " lost " << tally.lost << " duplicated " << tally.duplicated << " reordered "
             << tally.reordered;
    }
    return text.str();
}

std::string LessonAcrossBrokers::report(const std::vector<ClassroomDevice*>& devices) const {
    std::ostringstream text;
    for (const auto* device : devices) {
        const std::string log = device->log();
        text << "---- " << device->name() << "\n" << lastPart(log) << "\n";
    }
    return text.str();
}

// Students on every node, late joiners on every node, then a node killed under students
// (the one after the teacher's, or the only one) and one under the teacher: every student ends with the teacher's drawing. The figures
// of the run are printed and kept as test properties.
TEST_P(LessonAcrossBrokers, EveryStudentFollowsTheTeacherThroughJoinsAndNodeFailures) {
    const std::size_t nodes = brokers().nodes();
    observeEveryNode();
    for (std::size_t node = 0; node < nodes; ++node) {
        auto& student = startStudent("student-" + std::to_string(node), node);
        ASSERT_TRUE(linkUp(student)) << student.log();
    }
    startTeacher();
    const std::vector<ClassroomDevice*> early = students_;
    for (const auto& taken : untilInStep(early, scriptStart_)) ASSERT_TRUE(taken) << report(early);

    std::ostringstream figures;
    figures << GetParam().name << ": late join (link up to the teacher's drawing):";
    lateJoinersOnEveryNode(figures);
    figures << "; blobs before any kill:" << blobTallies();
    killAndRecover(nodes > 1 ? 1 : 0, "students", figures);
    killAndRecover(0, "teacher", figures);
    observeEveryNode();  // back on their nodes, with what their sessions kept
    std::size_t stale = 0;
    for (const auto& taken : untilInStep(students_, Clock::now(), std::chrono::seconds(30))) stale += taken ? 0 : 1;
    figures << "; at the end " << stale << " students stale";
    EXPECT_EQ(stale, 0u) << report(students_);
    figures << "; all blobs, kills included:" << blobTallies();
    std::cout << "lesson figures, " << figures.str() << std::endl;
    RecordProperty("figures", figures.str());
}

}  // namespace classroom_e2e
