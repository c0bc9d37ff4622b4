#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Value.h"
#include "platform/testing/HeadlessStage.h"
#include "platform/testing/ManualClockTest.h"
#include "platform/testing/TempDir.h"

namespace halvern::bitmapui::testing {

// A record as one line of JSON, its keys in order, so that two records compare whole: a key
// that is missing, misspelt or left over shows.
std::string recordText(const platform::ValueMap& record);
// The record that JSON text describes, in the same form.
std::string recordText(std::string_view json);

// A test on the manual clock with a headless stage ticking at 50 frames a second, a
// temporary application directory for the step loader, and the toolkit's shared state
// (loader, reader, style, services) started afresh and put back afterwards.
class ToolkitTest : public platform::testing::ManualClockTest {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::Stage& stage() { return stage_->stage(); }
    // One frame tick.
    void tick(int count = 1);
    // Writes a file under the application directory.
    void writeFile(std::string_view relative, std::string_view text) const;
    // Runs the loop's posted work (file transfers) until done holds; fails the test when
    // it does not within a few seconds.
    void waitFor(const std::function<bool()>& done);

    std::unique_ptr<platform::testing::TempDir> appDir_;

private:
    std::unique_ptr<platform::testing::HeadlessStage> stage_;
    static void resetToolkit();
};

}  // namespace halvern::bitmapui::testing
