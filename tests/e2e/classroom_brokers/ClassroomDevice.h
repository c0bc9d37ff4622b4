#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/io/Signature.h"
#include "platform/testing/BrokerAccount.h"
#include "platform/testing/ChildProcess.h"

namespace classroom_e2e {

// One device of a lesson: vemo, installed from the classroom's application directory into a
// documents folder of its own, with the broker addresses it is given (tried in turn), its
// role and account. Its script dumps the screen every `dumpEveryMs` into one file, so that the
// test can follow what it shows while it runs.
class ClassroomDevice {
public:
    struct Setup {
        std::string name;  // "teacher", "student-1", ...
        std::string role;  // "teacher" or "student"
        platform::testing::BrokerAccount account;
        std::vector<std::string> brokerAddresses;
        std::string classroom;
    };
    static constexpr int dumpEveryMs = 100;

    ClassroomDevice(const std::filesystem::path& folder, Setup setup, const std::string& updateBase,
                    const platform::Signature::KeyPair& keys);
    ClassroomDevice(const ClassroomDevice&) = delete;
    ClassroomDevice& operator=(const ClassroomDevice&) = delete;
    ~ClassroomDevice();

    // Starts vemo with the input script (more lines: the dumps are added); runs for at most `seconds`.
    void start(const std::string& script, int seconds);
    // Asks it to end (SIGTERM); stop() then waits for it, killing it if it does not end.
    void askToStop();
    void stop();
    const std::string& name() const { return setup_.name; }

    std::string log() const;
    bool logged(const std::string& fragment) const { return log().find(fragment) != std::string::npos; }
    // Waits in real time until the log holds the fragment; false after `limit`.
    bool waitForLog(const std::string& fragment, std::chrono::milliseconds limit) const;
    // The plug-in area of its latest whole dump, nothing before the first one.
    std::optional<nlohmann::json> pluginArea() const;

private:
    std::filesystem::path folder_;
    Setup setup_;
    std::unique_ptr<platform::testing::ChildProcess> process_;
};

}  // namespace classroom_e2e
