#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/io/StandardFolders.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"
#include "toolkit/net/StepLoader.h"

namespace halvern::net::testing {

// Callback calls as the tests look at them: who was called, in order, with what.
struct Calls {
    std::vector<std::string> order;
    std::vector<platform::Value> results;

    platform::Value callback(std::string name) {
        return platform::Value([this, name](const platform::ValueList& args) {
            order.push_back(name);
            results.push_back(args.empty() ? platform::Value() : args[0]);
        });
    }
};

// A manual-clock test with an empty loader and a temporary base folder.
class LoaderTest : public platform::testing::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        StepLoader::resetShared();
        platform::StandardFolders::setApplicationDirectory(base_.path());
    }
    void TearDown() override {
        StepLoader::resetShared();
        platform::StandardFolders::useDefaults();
        ManualClockTest::TearDown();
    }

    void write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories(base_.file(name).parent_path());
        std::ofstream(base_.file(name), std::ios::binary) << content;
    }
    void writeBytes(const std::string& name, const platform::Bytes& bytes) const {
        std::ofstream out(base_.file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Runs the loop (without moving the clock) until the predicate holds.
    bool waitFor(const std::function<bool()>& done) { return loop().runUntil(done, 10000); }
    bool waitForCalls(const Calls& calls, std::size_t count) {
        return waitFor([&] { return calls.order.size() >= count; });
    }
    // Until the queue is idle again; then nothing more is due.
    bool waitIdle() { return waitFor([] { return StepLoader::isLoading(); }); }

    const std::filesystem::path& base() const { return base_.path(); }

private:
    platform::testing::TempDir base_;
};

}  // namespace halvern::net::testing
