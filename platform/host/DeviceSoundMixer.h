#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "platform/core/EventLoop.h"
#include "platform/host/SoundMixer.h"
#include "platform/host/VoiceMix.h"

namespace platform {

class AudioDevice;

// Inside the runtime only (used by SoundMixer): not part of its API.
// Plays on the audio device. A start never waits for the audio thread: voices go to it
// through a VoiceMix. The device is open only while something plays, and for a short while
// after, so that a lesson's notes do not open it again each time and a silent program's
// audio thread does not wake; the next start opens it again (well under a millisecond on
// the common drivers). A device that cannot be opened sends every sound after it to the
// silent mixer.
class DeviceSoundMixer : public SoundMixer {
public:
    // How long the device stays open after the last voice has ended.
    static constexpr std::int64_t kCloseAfterMs = 3000;
    // While the device is open, how often the decoders of ended voices are freed (the audio
    // thread gives them back at its next buffer).
    static constexpr std::int64_t kTendMs = 250;

    DeviceSoundMixer();
    DeviceSoundMixer(const DeviceSoundMixer&) = delete;
    DeviceSoundMixer& operator=(const DeviceSoundMixer&) = delete;
    ~DeviceSoundMixer() override;

    Kind kind() const override { return Kind::Device; }
    VoiceId start(const std::shared_ptr<const SoundClip>& clip, std::int64_t fromMs,
                  double volume) override;
    void setVolume(VoiceId voice, double volume) override;
    void stop(VoiceId voice) override;

    bool deviceOpen() const { return device_ != nullptr; }
    // For measuring: the last voice started, and the last voice that a finished buffer of
    // the device holds.
    VoiceId lastStarted() const { return next_ - 1; }
    VoiceId lastHeard() const { return voices_.lastHeard(); }

private:
    bool openDevice();
    void closeDevice();
    // Frees what the audio thread gave back, and closes the device once it has been silent
    // for long enough. Runs on a timer while the device is open; stop() itself never
    // schedules, since a channel may be stopped from inside the loop's own teardown.
    void tend();
    void tendIn(std::int64_t ms);

    VoiceMix voices_;  // outlives the device, which mixes from it
    std::unique_ptr<AudioDevice> device_;
    std::unordered_set<VoiceId> live_;  // started and not stopped yet
    VoiceId next_ = 1;
    std::int64_t silentSince_ = 0;  // when live_ last became empty
    TimerId tendTimer_ = 0;
    // The tending timer finds the mixer through this and does nothing once it has gone.
    std::shared_ptr<DeviceSoundMixer*> self_;
    bool unavailable_ = false;  // could not be opened: plays nothing from then on
};

}  // namespace platform
