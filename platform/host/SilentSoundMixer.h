#pragma once

#include "platform/host/SoundMixer.h"

namespace platform {

// Inside the runtime only (used by SoundMixer): not part of its API.
// Plays nothing: for programs without an audio device and for tests.
class SilentSoundMixer : public SoundMixer {
public:
    Kind kind() const override { return Kind::Silent; }
    VoiceId start(const std::shared_ptr<const SoundClip>& clip, std::int64_t fromMs,
                  double volume) override;
    void setVolume(VoiceId, double) override {}
    void stop(VoiceId) override {}

private:
    VoiceId next_ = 1;
};

}  // namespace platform
