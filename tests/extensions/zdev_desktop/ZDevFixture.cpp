/*
 * Brings the real extension up for a test and takes it down again. SetUp saves the extension
 * folder and the browser opener before changing the folder; TearDown releases the contexts and the
 * stage first, then restores both.
 */
#include "ZDevFixture.h"

#include "platform/host/HostSettings.h"
#include "platform/host/StatusReport.h"
#include "platform/io/StandardFolders.h"
#include "platform/net/Browser.h"

namespace platform::testing {

void ZDevFixture::SetUp() {
    ManualClockTest::SetUp();
    stage_.emplace(1280, 800);
    savedFolder_ = NativeExtension::extensionFolder();
    savedOpener_ = Browser::openerCommand();
    NativeExtension::setExtensionFolder(ZDEV_EXTENSION_DIR);
    StandardFolders::setDocumentsDirectory(documents_.path());
    // Cleared here and in TearDown, so no stored permission passes from one test to another.
    HostSettings::remove(HostSettings::kPermission);
    context_ = open();
    ASSERT_TRUE(context_) << "com.yoln.ZDev.so not loaded from " << ZDEV_EXTENSION_DIR;
}

void ZDevFixture::TearDown() {
    opened_.clear();
    context_.reset();
    stage_.reset();
    HostSettings::remove(HostSettings::kPermission);
    StandardFolders::useDefaults();
    Browser::setOpenerCommand(savedOpener_);
    NativeExtension::setExtensionFolder(savedFolder_);
    ManualClockTest::TearDown();
}

std::shared_ptr<NativeExtension> ZDevFixture::open() {
    auto context = NativeExtension::create("com.yoln.ZDev");
    if (!context) return nullptr;
    // The listener writes into this fixture, so the context must not report after the fixture is
    // gone.
    context->addEventListener(StatusReport::STATUS, [this](Event& event) {
        auto& status = dynamic_cast<StatusReport&>(event);
        reports_.push_back({status.code(), status.level()});
    });
    opened_.push_back(context);
    return context;
}

bool ZDevFixture::waitForReports(std::size_t count) {
    // The count is the total since SetUp, not the number of new reports.
    return loop().runUntil([&] { return reports_.size() >= count; }, 20'000);
}

}  // namespace platform::testing
