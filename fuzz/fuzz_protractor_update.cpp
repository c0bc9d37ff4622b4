// The protractor's update() with any bytes, on a headless stage: a malformed blob raises
// an Error; a good one is replayed record by record on the manual clock and drawn.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/HeadlessStage.h"
#include "plugins/protractor/Test5.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    // One stage for the whole run (making one per input cost more than the replay), kept
    // to the process's end.
    static platform::testing::HeadlessStage& stage = *new platform::testing::HeadlessStage(900, 800);
    auto protractor = std::make_shared<plugins::protractor::Test5>();
    stage->addChild(protractor);
    try {
        protractor->update(fuzzing::bytesOf(data, size));
    } catch (const platform::Error&) {
        fuzzing::require(protractor->queuedRecords() == 0, "a refused blob queues nothing");
    }
    // One record per tick; a record that waits is retried, so the ticks are bounded.
    for (int tick = 0; tick < 4000 && protractor->queuedRecords() > 0; ++tick)
        stage.advance(plugins::protractor::Test5::kReplayIntervalMs);
    (void)protractor->getData();
    // Small: drawing a record is what is under test, not filling pixels.
    platform::PixelBuffer target(64, 64);
    platform::Renderer().render(*protractor, target);
    stage->removeChild(*protractor);
    return 0;
}
