/*
 * Switches the shared event loop to manual time around each test and captures the log meanwhile.
 */
#include "platform/testing/ManualClockTest.h"

namespace platform::testing {

void ManualClockTest::SetUp() {
    // Read before the switch, or TearDown() could not tell which clock to restore.
    wasManual_ = loop().manualClock();
    loop().useManualClock();
    log_.emplace();
}

void ManualClockTest::TearDown() {
    loop().reset();
    if (!wasManual_) loop().useRealClock();
    log_.reset();
}

}  // namespace platform::testing
