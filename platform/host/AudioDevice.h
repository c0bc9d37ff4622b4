#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Value.h"

namespace platform {

class SoundClip;

// Inside the runtime only (used by SoundMixer and SoundDecoder): not part of its API.
// The process's SDL_mixer output. It is opened in one fixed format whatever the driver, so
// a clip decoded for one output plays on any other. Either the speakers (the system's audio
// driver) or SDL's "dummy" driver, which plays nothing but lets sounds be decoded.
class AudioDevice {
public:
    enum class Output { Closed, Speakers, Dummy };

    // Frames of the device's buffer: 256 at 44.1 kHz is 5.8 ms, so that a sound started
    // by a key is heard a few milliseconds after the press.
    static constexpr int kBufferFrames = 256;

    static AudioDevice& get();

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    // Each returns false and sets failure when the output cannot be opened. Opening the
    // speakers replaces the dummy output; the dummy output is opened only when nothing is.
    bool openSpeakers(std::string& failure);
    bool openDummy(std::string& failure);
    Output output() const;
    // Closes the output. Decoded clips stay valid (the format never changes); voices still
    // playing go quiet.
    void close();

    // Decodes WAV, MP3 or OGG bytes into a clip in the output's format; callable from any
    // thread. Throws Error with the decoder's reason (also when no output is open).
    std::shared_ptr<SoundClip> decode(const Bytes& bytes);

private:
    AudioDevice() = default;
    bool open(const char* driver, Output output, std::string& failure);
    void closeLocked();

    mutable std::mutex mutex_;  // output changes and decoding exclude each other
    Output output_ = Output::Closed;
};

}  // namespace platform
