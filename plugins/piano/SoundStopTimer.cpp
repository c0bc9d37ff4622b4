/*
 * Schedules a single delayed stop; the callback holds its own shared pointer, so the playback
 * outlives its other owners until then.
 */
#include "plugins/piano/SoundStopTimer.h"

#include "platform/core/EventLoop.h"
#include "platform/host/SoundPlayback.h"

namespace plugins::piano {

SoundStopTimer::SoundStopTimer(std::shared_ptr<platform::SoundPlayback> channel, std::int64_t delayMs) {
    platform::EventLoop::get().setTimeout(delayMs, [channel = std::move(channel)] {
        if (channel) channel->stop();
    });
}

}  // namespace plugins::piano
