// The piano's update() with any bytes, as a student receives them: a malformed blob
// raises an Error and queues nothing; a good one is replayed on the manual clock, records
// held back by their time included, and the queue always empties.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/HeadlessStage.h"
#include "plugins/piano/PianoMedia.h"
#include "plugins/piano/PianoPlugin.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    plugins::piano::PianoMedia::setFolder("/nonexistent");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    static platform::testing::HeadlessStage& stage = *new platform::testing::HeadlessStage(900, 450);
    auto piano = std::make_shared<plugins::piano::PianoPlugin>();
    stage->addChild(piano);
    try {
        piano->update(fuzzing::bytesOf(data, size));
    } catch (const platform::Error&) {
        fuzzing::require(piano->queuedRecords() == 0, "a refused blob queues nothing");
    }
    // No record waits longer than the catch-up bound (a second, ten ticks) after the last
    // records came.
    for (int tick = 0; tick < 12 && piano->queuedRecords() > 0; ++tick)
        stage.advance(plugins::piano::PianoPlugin::kReplayIntervalMs);
    fuzzing::require(piano->queuedRecords() == 0, "the queue empties");
    fuzzing::require(piano->width() > 0 && piano->width() <= 8 * 441, "the piano keeps a sensible width");
    (void)piano->getData();
    platform::PixelBuffer target(64, 64);
    platform::Renderer().render(*piano, target);
    stage->removeChild(*piano);
    return 0;
}
