#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/NativeExtension.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"

namespace platform::testing {

struct Report {
    std::string code;
    std::string level;
    bool operator==(const Report&) const = default;
};

// The real extension file, loaded from the build's extension folder, on the manual clock
// with a headless 1280 × 800 stage and a fresh documents directory. The permission
// setting and the browser opener are put back afterwards.
class ZDevFixture : public ManualClockTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new context of com.yoln.ZDev whose reports are collected in reports().
    std::shared_ptr<NativeExtension> open();
    NativeExtension& zdev() { return *context_; }
    const std::vector<Report>& reports() const { return reports_; }

    // Delivers what has been posted to the loop (reports sent during a call).
    void deliver() { advance(0); }
    // Waits (real time) for reports from the extension's worker.
    bool waitForReports(std::size_t count);

    void dropStage() { stage_.reset(); }
    Stage& stage() { return stage_->stage(); }
    HeadlessStage& headless() { return *stage_; }

    TempDir documents_;

private:
    std::optional<HeadlessStage> stage_;
    std::shared_ptr<NativeExtension> context_;
    std::vector<std::shared_ptr<NativeExtension>> opened_;
    std::vector<Report> reports_;
    std::filesystem::path savedFolder_;
    std::vector<std::string> savedOpener_;
};

}  // namespace platform::testing
