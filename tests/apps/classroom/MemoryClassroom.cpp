/*
 * Builds a classroom from teacher and student links that share one in-memory broker, and moves it
 * forward by hand. Each device gets a channel, a link and a receiver that feeds the link;
 * connecting it then delivers what is queued. Messages wait in the broker until settle() runs, so
 * tests go forward through pass(), which alternates small clock steps with delivery.
 */
#include "MemoryClassroom.h"

#include "apps/classroom/PresenceMessage.h"

namespace classroom::testing {

void MemoryClassroom::TearDown() {
    // Nothing may be delivered after this: the channels' receivers still hold raw pointers to the
    // links destroyed here.
    students_.clear();
    teachers_.clear();
    ManualClockTest::TearDown();
}

MemoryClassroom::Teacher& MemoryClassroom::connectingTeacher(const std::string& device, bool mayWrite) {
    auto& teacher = *teachers_.emplace_back(std::make_unique<Teacher>());
    teacher.channel = &broker_.channel(device);
    teacher.channel->mayWrite = mayWrite;
    teacher.link = std::make_unique<TeacherLink>(*teacher.channel, "demo", device);
    teacher.channel->receiver = [link = teacher.link.get()](const platform::MqttMessage& m) { link->take(m); };
    // The will is set before the link connects, so a drop() at any later point has it to publish.
    broker_.setWill(*teacher.channel, "vemo/demo/presence", PresenceMessage{false, device, 0}.encode());
    connect(teacher);
    return teacher;
}

MemoryClassroom::Teacher& MemoryClassroom::teacher(const std::string& device) {
    auto& teacher = connectingTeacher(device);
    pass(TeacherLink::claimWindowMs);
    return teacher;
}

void MemoryClassroom::connect(Teacher& teacher) {
    teacher.channel->up = true;
    teacher.link->connected();
    settle();
}

MemoryClassroom::Student& MemoryClassroom::student(const std::string& device, StudentLimits limits) {
    auto& student = *students_.emplace_back(std::make_unique<Student>());
    student.channel = &broker_.channel(device);
    StudentHooks hooks;
    hooks.openPlugin = [&student](const std::string& name) -> plugin_sdk::IPluginSDK* {
        student.opened.push_back(name);
        // Each opening adds a new plug-in and keeps the earlier ones; the pointer stays valid as
        // the vector grows, because the plug-in itself lives on the heap.
        return student.copies.emplace_back(std::make_unique<NumberPlugin>()).get();
    };
    hooks.closePlugin = [&student](const std::string& name) { student.closed.push_back(name); };
    hooks.showNotice = [&student](const std::string& text) { student.notices.push_back(text); };
    student.link = std::make_unique<StudentLink>(*student.channel, "demo", device, std::move(hooks), limits);
    student.channel->receiver = [link = student.link.get()](const platform::MqttMessage& m) { link->take(m); };
    connect(student);
    return student;
}

void MemoryClassroom::connect(Student& student) {
    student.channel->up = true;
    student.link->connected();
    settle();
}

void MemoryClassroom::pass(std::int64_t ms) {
    settle();
    for (std::int64_t step = 0; step < ms; step += 10) {
        // The last step is cut to fit: pass(25) advances 10, 10 and 5 ms.
        advance(std::min<std::int64_t>(10, ms - step));
        settle();
    }
}

void MemoryClassroom::teach(Teacher& teacher, std::int32_t from, std::int32_t to) {
    for (std::int32_t n = from; n <= to; ++n) {
        teacher.plugin.record(n);
        tick();
    }
}

}  // namespace classroom::testing
