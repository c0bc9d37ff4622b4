#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SoundClip;

// Where sound channels play: the audio device, or nowhere (headless programs and tests).
// Channels time the end of a sound on the event loop themselves, so the kind of mixer
// changes what is heard, never when a sound ends.
class SoundMixer {
public:
    enum class Kind { Device, Silent };
    using VoiceId = std::uint64_t;  // 0: nothing is playing

    // The mixer new channels play on, made on first use: the device, unless select() asked
    // for the silent mixer or the device could not be opened (see playSilently).
    static std::shared_ptr<SoundMixer> current();
    // From now on new channels play on a mixer of this kind; playing channels go on.
    static void select(Kind kind);

    virtual ~SoundMixer() = default;
    virtual Kind kind() const = 0;

    // Plays clip from fromMs at volume (0..1).
    virtual VoiceId start(const std::shared_ptr<const SoundClip>& clip, std::int64_t fromMs,
                          double volume) = 0;
    virtual void setVolume(VoiceId voice, double volume) = 0;
    // Stops the voice and forgets it; an ended or unknown voice is ignored.
    virtual void stop(VoiceId voice) = 0;

protected:
    // The audio device cannot be opened: logs why, and new channels play on the silent
    // mixer from now on.
    static void playSilently(const std::string& failure);
};

}  // namespace platform
