#pragma once

#include <cstdint>

namespace platform {

class VoiceMix;

// Inside the runtime only (used by DeviceSoundMixer): not part of its API.
// The system's audio output while it is open (SDL picks the driver: SDL_AUDIODRIVER, else
// the system's), mixing from a VoiceMix on SDL's audio thread. Its format is fixed.
class AudioDevice {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    // Frames of the device's buffer: 256 at 44.1 kHz is 5.8 ms, so that a sound started
    // by a key is heard a few milliseconds after the press.
    static constexpr int kBufferFrames = 256;

    // Opens the output and starts mixing. Throws Error with SDL's reason when there is none.
    explicit AudioDevice(VoiceMix& voices);
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    // Returns once the last buffer has been mixed: nothing uses the voices after that.
    ~AudioDevice();

private:
    std::uint32_t id_ = 0;
};

}  // namespace platform
