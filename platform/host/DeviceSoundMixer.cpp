/*
 * Starts, adjusts and stops voices on an audio device that is opened on demand and closed after a
 * spell of silence. start() hands a reader to voices_, from which the device mixes, and records
 * the voice in live_; stop() takes it out again and notes the time once none are left. A timer
 * chain through tend() and tendIn() frees ended voices and decides when to close the device.
 */
#include "platform/host/DeviceSoundMixer.h"

#include <algorithm>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/SoundClip.h"
#include "platform/host/SoundReader.h"

namespace platform {

DeviceSoundMixer::DeviceSoundMixer() : self_(std::make_shared<DeviceSoundMixer*>(this)) {}

DeviceSoundMixer::~DeviceSoundMixer() {
    closeDevice();
}

SoundMixer::VoiceId DeviceSoundMixer::start(const std::shared_ptr<const SoundClip>& clip, std::int64_t fromMs,
                                            double volume) {
    if (fromMs >= clip->durationMs()) return 0;
    std::unique_ptr<SoundReader> reader;
    try {
        reader = std::make_unique<SoundReader>(clip, fromMs);
    } catch (const Error& e) {
        trace(std::string("[SoundMixer] cannot play a sound: ") + e.what());
        return 0;
    }
    // This id is not put in live_, so a later setVolume() or stop() with it does nothing.
    if (!openDevice()) return next_++;  // silently, as the sounds after it
    const VoiceId id = next_++;
    voices_.start(id, std::move(reader), volume);
    live_.insert(id);
    // A timer still pending from an earlier voice carries on, so there is one chain of tend()
    // calls, not one per voice.
    if (!EventLoop::get().isActive(tendTimer_)) tendIn(kTendMs);
    return id;
}

void DeviceSoundMixer::setVolume(VoiceId voice, double volume) {
    if (live_.count(voice) != 0) voices_.setVolume(voice, volume);
}

void DeviceSoundMixer::stop(VoiceId voice) {
    if (live_.erase(voice) == 0) return;
    voices_.stop(voice);
    if (live_.empty()) silentSince_ = EventLoop::get().now();
}

bool DeviceSoundMixer::openDevice() {
    if (device_) return true;
    if (unavailable_) return false;
    try {
        device_ = std::make_unique<AudioDevice>(voices_);
        return true;
    } catch (const Error& e) {
        unavailable_ = true;
        SoundMixer::playSilently(e.what());
        return false;
    }
}

void DeviceSoundMixer::tend() {
    tendTimer_ = 0;
    voices_.collect();
    if (!device_) return;
    if (!live_.empty()) {
        tendIn(kTendMs);
        return;
    }
    const std::int64_t silentFor = EventLoop::get().now() - silentSince_;
    // After 2900 ms of silence the next look comes in min(250, 3000 - 2900) = 100 ms, so closing
    // does not overshoot by a whole period.
    if (silentFor >= kCloseAfterMs) closeDevice();
    else tendIn(std::min(kTendMs, kCloseAfterMs - silentFor));
}

void DeviceSoundMixer::tendIn(std::int64_t ms) {
    tendTimer_ = EventLoop::get().setTimeout(ms, [mixer = std::weak_ptr<DeviceSoundMixer*>(self_)] {
        if (auto alive = mixer.lock()) (*alive)->tend();
    });
}

void DeviceSoundMixer::closeDevice() {
    device_.reset();  // the audio thread has stopped when this returns
    voices_.clear();
}

}  // namespace platform
