// The convex-lens bench's update() with any bytes, as a student's copy receives them from
// the network: a blob that ends inside a value raises an Error and queues nothing; a good
// one is replayed on the manual clock, each candle and image placed, then drawn.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/HeadlessStage.h"
#include "plugins/convex_lens/TuTouJing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    // One stage for the whole run, kept to the process's end, as in the protractor's target.
    static platform::testing::HeadlessStage& stage = *new platform::testing::HeadlessStage(900, 800);
    auto lens = std::make_shared<plugins::convex_lens::TuTouJing>();
    stage->addChild(lens);
    try {
        lens->update(fuzzing::bytesOf(data, size));
        fuzzing::require(lens->queuedRecords() <= size / 4, "no more positions queued than the blob holds");
    } catch (const platform::Error&) {
        fuzzing::require(lens->queuedRecords() == 0, "a refused blob queues nothing");
    }
    // At least one position per tick, so the ticks are bounded.
    for (int tick = 0; tick < 4000 && lens->queuedRecords() > 0; ++tick)
        stage.advance(plugins::convex_lens::TuTouJing::kReplayIntervalMs);
    // A student's copy records nothing of what it replays.
    const auto blob = lens->getData();
    fuzzing::require(!blob || blob->empty(), "a replaying copy records nothing");
    platform::PixelBuffer target(90, 80);
    platform::Renderer().render(*lens, target);
    stage->removeChild(*lens);
    return 0;
}
