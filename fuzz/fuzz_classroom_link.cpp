// A teacher's and a student's link in a lesson, with any messages put in between: the
// input is a series of steps, each a kind byte (which topic, retained or not, or time
// passing), a 16-bit length and that many bytes. What the links publish to each other is
// handed on after each step, so requests and answers travel too. The links must hold
// against all of it on the manual clock: no crash, no unbounded queue.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "apps/classroom/StudentLink.h"
#include "apps/classroom/TeacherLink.h"
#include "apps/classroom/ClassroomChannel.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/EventLoop.h"
#include "platform/net/MqttClient.h"
#include "plugin_sdk/BlobFormat.h"
#include "plugin_sdk/IPluginSnapshot.h"
#include "plugin_sdk/PluginComponent.h"

namespace {

constexpr std::size_t keptMessages = 20000;

// What a link publishes, kept for the harness to hand on.
class Pipe : public classroom::ClassroomChannel {
public:
    bool connected() const override { return true; }
    bool subscribe(const std::string&) override { return true; }
    bool publish(const std::string& topic, const platform::Bytes& payload, bool) override {
        if (outbox.size() < keptMessages) outbox.push_back({topic, payload, false});
        return true;
    }
    void setLessonRunning(bool) override {}
    std::vector<platform::MqttMessage> outbox;
};

// A plug-in of single numbers with the snapshot addition, like the lens.
class Numbers : public plugin_sdk::PluginComponent, public plugin_sdk::IPluginSnapshot {
public:
    void record(std::int32_t n) { pending_.push_back(n); }
    std::optional<platform::Bytes> getData() override {
        auto blob = format().write(pending_);
        pending_.clear();
        return blob;
    }
    void update(const platform::Bytes& blob) override {
        const auto values = format().read(blob);
        if (!values.empty()) shown_ = values.back();
        received_ += values.size();
    }
    int snapshotVersion() const override { return currentVersion; }
    std::size_t recordCount(const platform::Bytes& blob) const override { return format().recordCount(blob); }
    platform::Bytes snapshot() const override { return format().write({shown_}); }

private:
    static const plugin_sdk::BlobFormat& format() {
        static const plugin_sdk::BlobFormat numbers(plugin_sdk::BlobLayout::RecordsOnly, 1);
        return numbers;
    }
    std::vector<std::int32_t> pending_;
    std::int32_t shown_ = 0;
    std::size_t received_ = 0;
};

const char* const topics[] = {"vemo/fuzz/control",         "vemo/fuzz/presence",         "vemo/fuzz/notice",
                              "vemo/fuzz/plugin/Numbers",  "vemo/fuzz/state/vemo-student", "vemo/fuzz/sync/vemo-student",
                              "vemo/fuzz/sync/vemo-other"};

struct Lesson {
    Pipe teacherPipe, studentPipe;
    Numbers teacherCopy;
    std::vector<std::unique_ptr<Numbers>> studentCopies;
    classroom::TeacherLink teacher{teacherPipe, "fuzz", "vemo-teacher"};
    std::unique_ptr<classroom::StudentLink> student;

    Lesson() {
        classroom::StudentHooks hooks;
        hooks.openPlugin = [this](const std::string&) -> plugin_sdk::IPluginSDK* {
            if (studentCopies.size() > 64) studentCopies.erase(studentCopies.begin());
            return studentCopies.emplace_back(std::make_unique<Numbers>()).get();
        };
        hooks.showNotice = [](const std::string&) {};
        student = std::make_unique<classroom::StudentLink>(studentPipe, "fuzz", "vemo-student", std::move(hooks));
        teacher.connected();
        pass(classroom::TeacherLink::claimWindowMs);
        teacher.open("Numbers", teacherCopy);
        student->connected();
        for (std::int32_t n = 1; n <= 3; ++n) {
            teacherCopy.record(n);
            pass(classroom::TeacherLink::collectIntervalMs);
        }
    }

    void toBoth(const platform::MqttMessage& message) {
        student->take(message);
        teacher.take(message);
    }
    // Hands on what each has published to the other, until nothing more comes.
    void settle() {
        for (int round = 0; round < 8 && (!teacherPipe.outbox.empty() || !studentPipe.outbox.empty()); ++round) {
            auto fromTeacher = std::move(teacherPipe.outbox);
            auto fromStudent = std::move(studentPipe.outbox);
            teacherPipe.outbox.clear();
            studentPipe.outbox.clear();
            for (const auto& message : fromTeacher) toBoth(message);
            for (const auto& message : fromStudent) teacher.take(message);
        }
    }
    void pass(std::int64_t ms) {
        platform::EventLoop::get().advance(ms);
        settle();
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::EventLoop::get().useManualClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    Lesson lesson;
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t kind = data[at];
        const std::size_t length = std::min<std::size_t>((std::size_t(data[at + 1]) << 8) | data[at + 2], size - at - 3);
        const platform::Bytes payload(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        const std::size_t topic = kind & 0x0F;
        if (topic >= std::size(topics)) {
            lesson.teacherCopy.record(std::int32_t(length));
            lesson.pass(20 * std::int64_t(payload.empty() ? 1 : payload[0]));
            continue;
        }
        lesson.toBoth({topics[topic], payload, (kind & 0x80) != 0});
        lesson.settle();
    }
    lesson.pass(classroom::TeacherLink::controlIntervalMs + classroom::StudentLink::gapGraceMs);
    return 0;
}
