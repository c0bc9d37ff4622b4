// The piano's update() with any bytes, as a student receives them: a malformed blob
// raises an Error and queues nothing; a good one is replayed on the manual clock, records
// held back by their time included. No record waits more than a second (ten ticks) after
// the last records came, and no received width makes the piano endless.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "fuzz/PluginReplay.h"
#include "plugins/piano/PianoMedia.h"
#include "plugins/piano/PianoPlugin.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    // No pictures or sounds: what is under test is taking and replaying the records.
    plugins::piano::PianoMedia::setFolder("/nonexistent");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const auto piano = std::make_shared<plugins::piano::PianoPlugin>();
    fuzzing::receiveAndReplay(piano, data, size, 11);
    fuzzing::require(piano->queuedRecords() == 0, "the queue empties within a second");
    fuzzing::require(piano->width() > 0 && piano->width() <= 8 * 441, "the piano keeps a sensible width");
    return 0;
}
