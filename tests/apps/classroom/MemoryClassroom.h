#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MemoryBroker.h"
#include "TestPlugins.h"
#include "apps/classroom/StudentLink.h"
#include "apps/classroom/TeacherLink.h"
#include "platform/testing/ManualClockTest.h"

namespace classroom::testing {

// A classroom "demo" on a broker in memory, on the manual clock: every step is exact.
class MemoryClassroom : public platform::testing::ManualClockTest {
protected:
    struct Teacher {
        MemoryBroker::Channel* channel = nullptr;
        std::unique_ptr<TeacherLink> link;
        NumberPlugin plugin;
    };
    struct Student {
        MemoryBroker::Channel* channel = nullptr;
        std::unique_ptr<StudentLink> link;
        std::vector<std::unique_ptr<NumberPlugin>> copies;  // one per lesson opened, the last one open
        std::vector<std::string> opened, closed, notices;
        NumberPlugin& copy() const { return *copies.back(); }
    };

    void TearDown() override;

    // A teacher's device, connected, that has held the classroom since its claim window passed.
    Teacher& teacher(const std::string& device = "vemo-teacher");
    // A teacher's device whose connection has just come up; mayWrite as its account's ACL says.
    Teacher& connectingTeacher(const std::string& device, bool mayWrite = true);
    Student& student(const std::string& device = "vemo-student", StudentLimits limits = {});
    // Connects (again, after broker_.drop()): a new connection of the same device.
    void connect(Teacher& teacher);
    void connect(Student& student);

    void settle() { broker_.deliver(); }
    // Time passes on the manual clock, with every message delivered as it goes.
    void pass(std::int64_t ms);
    // One collect tick of the teachers.
    void tick() { pass(TeacherLink::collectIntervalMs); }
    // The teacher opens its NumberPlugin and records one number per tick.
    void teach(Teacher& teacher, std::int32_t from, std::int32_t to);

    MemoryBroker broker_;
    std::vector<std::unique_ptr<Teacher>> teachers_;
    std::vector<std::unique_ptr<Student>> students_;
};

}  // namespace classroom::testing
