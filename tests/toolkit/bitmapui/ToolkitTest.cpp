/*
 * Builds the surroundings shared by the toolkit tests and takes them down again. Set-up readies
 * the clock, the stage and the temporary application directory before it registers the test
 * elements and resets the toolkit. Tear-down resets the toolkit first, while the stage and the
 * directory still exist, and leaves the base class's clock for last.
 */
#include "ToolkitTest.h"

#include <fstream>

#include "TestComponents.h"
#include "platform/display/Stage.h"
#include "platform/io/Json.h"
#include "platform/io/StandardFolders.h"
#include "toolkit/bitmapui/ToolkitContext.h"

namespace halvern::bitmapui::testing {

std::string recordText(const platform::ValueMap& record) { return platform::Json::write(platform::Value(record)); }

std::string recordText(std::string_view json) { return recordText(platform::Json::parse(json).asMap()); }

void ToolkitTest::resetToolkit() { ToolkitContext::reset(); }

void ToolkitTest::SetUp() {
    ManualClockTest::SetUp();
    stage_ = std::make_unique<platform::testing::HeadlessStage>();
    stage().setFrameRate(50);
    appDir_ = std::make_unique<platform::testing::TempDir>();
    platform::StandardFolders::setApplicationDirectory(appDir_->path());
    registerTestElements();
    resetToolkit();
}

void ToolkitTest::TearDown() {
    resetToolkit();
    platform::StandardFolders::useDefaults();
    stage_.reset();
    appDir_.reset();
    ManualClockTest::TearDown();
}

// At 50 frames a second a frame lasts 20 ms, so tick(3) moves the clock by 60 ms.
void ToolkitTest::tick(int count) { advance(20 * count); }

void ToolkitTest::writeFile(std::string_view relative, std::string_view text) const {
    const auto path = appDir_->file(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void ToolkitTest::waitFor(const std::function<bool()>& done) {
    ASSERT_TRUE(loop().runUntil(done, 5000)) << "the loads did not finish";
}

}  // namespace halvern::bitmapui::testing
