/*
 * Hands the event loop a one-shot callback that shares ownership of the channel, so the timer
 * object itself can be a temporary.
 */
#include "plugins/piano/SoundStopTimer.h"

#include "platform/core/EventLoop.h"
#include "platform/host/SoundChannel.h"

namespace plugins {

SoundStopTimer::SoundStopTimer(std::shared_ptr<platform::SoundChannel> channel, std::int64_t delayMs) {
    platform::EventLoop::get().setTimeout(delayMs, [channel = std::move(channel)] {
        if (channel) channel->stop();
    });
}

}  // namespace plugins
