#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/io/Signature.h"
#include "platform/testing/HttpTestServer.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"
#include "tests/e2e/classroom_brokers/BlobObserver.h"
#include "tests/e2e/classroom_brokers/BrokerSetup.h"
#include "tests/e2e/classroom_brokers/ClassroomDevice.h"

namespace classroom_e2e {

using Clock = std::chrono::steady_clock;

// A lesson through a broker setup with the real programs: a teacher's vemo on the first
// node draws on the protractor in short bursts, students' vemos on every node follow it,
// and plain subscribers on every node note the blobs. In step means a student's plug-in
// area dumps exactly as the teacher's.
class LessonAcrossBrokers : public platform::testing::ManualClockTest,
                            public ::testing::WithParamInterface<BrokerSetupKind> {
protected:
    static constexpr const char* classroom = "demo";
    static constexpr int quietMs = 40000;  // after a lone burst
    static constexpr int burstLeadMs = 1000;  // how long before a burst the test acts, well over its error
    static constexpr int lessonSeconds = 600;  // longer than a slow run needs
    static constexpr auto stepLimit = std::chrono::seconds(120);

    void SetUp() override;
    void TearDown() override;

    BrokerSetup& brokers() { return *setup_; }
    ClassroomDevice& startTeacher();
    ClassroomDevice& startStudent(const std::string& name, std::size_t node);
    // Waits in real time, running the loop for the subscribers, until `done`; false after `limit`.
    bool waitUntil(const std::function<bool()>& done, Clock::duration limit);
    void waitFor(Clock::duration span) { waitUntil([] { return false; }, span); }
    // Waits until the device logs that its link is up; when it did.
    std::optional<Clock::time_point> linkUp(const ClassroomDevice& device);

    bool inStep(const ClassroomDevice& student) const;
    // Waits until each of the students is in step; for each, how long from `since`, or nothing.
    std::vector<std::optional<Clock::duration>> untilInStep(const std::vector<ClassroomDevice*>& students,
                                                           Clock::time_point since, Clock::duration limit = stepLimit);
    // Waits until the teacher's plug-in area differs from `before` (its next burst).
    bool teacherMovedOn(const std::optional<nlohmann::json>& before);
    static std::vector<int> burstTimes();  // in the teacher's script, ms
    // Waits until just before the teacher's next burst (a lone one: followed by a long
    // quiet), so that it falls in what follows.
    void waitForBurst(bool lone);
    // Starts a subscriber on every node that has none, and waits until all are connected.
    void observeEveryNode();
    void lateJoinersOnEveryNode(std::ostream& figures);
    void killAndRecover(std::size_t node, const char* whose, std::ostream& figures);
    // What the subscribers on the nodes made of the blobs sent so far, for the figures.
    std::string blobTallies() const;
    std::string report(const std::vector<ClassroomDevice*>& devices) const;

    std::vector<ClassroomDevice*> students_;
    std::vector<std::unique_ptr<BlobObserver>> observers_;
    ClassroomDevice* teacher_ = nullptr;
    Clock::time_point scriptStart_{};

private:
    platform::testing::TempDir work_;
    platform::testing::HttpTestServer server_;
    platform::Signature::KeyPair keys_ = platform::Signature::generateKeyPair();
    ClassroomAccounts accounts_{platform::testing::BrokerAccount::withNewPassword("teacher"),
                                platform::testing::BrokerAccount::withNewPassword("student")};
    std::unique_ptr<BrokerSetup> setup_;
    std::vector<std::unique_ptr<ClassroomDevice>> devices_;
};

}  // namespace classroom_e2e
