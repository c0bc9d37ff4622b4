#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/classroom/ClassroomSettings.h"
#include "apps/classroom/StudentLink.h"
#include "apps/classroom/TeacherLink.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/MosquittoBroker.h"
#include "TestPlugins.h"

namespace classroom::testing {

// The example ACL on a real broker, with a teacher's and a student's account.
class ClassroomFixture : public platform::testing::ManualClockTest {
protected:
    const platform::testing::BrokerAccount teacher_ = platform::testing::BrokerAccount::withNewPassword("teacher");
    const platform::testing::BrokerAccount student_ = platform::testing::BrokerAccount::withNewPassword("student");

    ClassroomSettings settings(ClassroomRole role) const;
    // Waits in real time for the broker and the network threads; the manual clock stays.
    bool waitFor(const std::function<bool()>& done, std::int64_t limitMs = 15000) const;
    // A student that records the blobs of whatever the teacher opens.
    std::unique_ptr<StudentLink> recordingStudent(RecordingPlugin& plugin) const;
    // Moves the manual clock on, a little at a time, while waiting in real time for the
    // teacher to reach the broker and hold the classroom.
    bool holding(const TeacherLink& teacher);
    // A bare client on the student's account.
    std::unique_ptr<platform::MqttClient> studentClient(const std::string& clientId) const;
    // One collect tick of the teacher.
    void tick() { advance(TeacherLink::collectIntervalMs); }

    platform::testing::MosquittoBroker broker_{{teacher_, student_}, CLASSROOM_ACL_FILE};
};

}  // namespace classroom::testing
