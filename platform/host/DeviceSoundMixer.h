#pragma once

#include <atomic>
#include <map>

#include "platform/host/SoundMixer.h"

struct Mix_Chunk;

namespace platform {

// Inside the runtime only (used by SoundMixer): not part of its API.
// Plays through SDL2_mixer on the audio device (AudioDevice must have the speakers open).
// Each voice plays its own chunk header over the clip's samples, so a voice is told apart
// from a later one that reuses its mixer channel.
class DeviceSoundMixer : public SoundMixer {
public:
    DeviceSoundMixer();
    DeviceSoundMixer(const DeviceSoundMixer&) = delete;
    DeviceSoundMixer& operator=(const DeviceSoundMixer&) = delete;
    ~DeviceSoundMixer() override;

    Kind kind() const override { return Kind::Device; }
    VoiceId start(const std::shared_ptr<const SoundClip>& clip, std::int64_t fromMs,
                  double volume) override;
    void setVolume(VoiceId voice, double volume) override;
    void stop(VoiceId voice) override;

    // For measuring: the last voice started, and the last voice that has been mixed into a
    // finished buffer of the device.
    VoiceId lastStarted() const { return started_.load(); }
    VoiceId lastHeard() const { return heard_.load(); }

private:
    struct Voice {
        int channel;
        Mix_Chunk* part;  // owned; frees to halt
        std::shared_ptr<const SoundClip> clip;  // keeps the samples alive
    };

    int playOnFreeChannel(Mix_Chunk* part);

    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    std::atomic<VoiceId> started_{0};
    std::atomic<VoiceId> heard_{0};
};

}  // namespace platform
