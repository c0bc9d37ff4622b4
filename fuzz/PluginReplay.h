#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/testing/HeadlessStage.h"

namespace fuzzing {

// What every plug-in's update target does with the input, as a student's copy receives a
// blob from the network: the copy on a headless stage takes the blob (a refused one raises
// an Error and queues nothing), replays what it queued on the manual clock, one record per
// tick at least, for at most maxTicks, and is drawn. Returns whether the blob was taken.
template <class Plugin>
bool receiveAndReplay(const std::shared_ptr<Plugin>& plugin, const std::uint8_t* data, std::size_t size,
                      int maxTicks = 4000) {
    // One stage for the whole run (making one per input cost more than the replay), kept
    // to the process's end.
    static platform::testing::HeadlessStage& stage = *new platform::testing::HeadlessStage(900, 800);
    stage->addChild(plugin);
    bool taken = true;
    try {
        plugin->update(bytesOf(data, size));
    } catch (const platform::Error&) {
        require(plugin->queuedRecords() == 0, "a refused blob queues nothing");
        taken = false;
    }
    // A record that waits is retried, so the ticks are bounded.
    for (int tick = 0; tick < maxTicks && plugin->queuedRecords() > 0; ++tick) stage.advance(Plugin::kReplayIntervalMs);
    (void)plugin->getData();
    // Small: drawing a record is what is under test, not filling pixels.
    platform::PixelBuffer target(64, 64);
    platform::Renderer().render(*plugin, target);
    stage->removeChild(*plugin);
    return taken;
}

}  // namespace fuzzing
