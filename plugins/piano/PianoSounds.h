#pragma once

#include <memory>

namespace platform {
class Sound;
class SoundPlayback;
}  // namespace platform

namespace plugins::piano {

// The 88 key sounds, each file read once per process and kept (about 5 MB for all), so that
// a press starts a sound that is already in memory. Only the files are kept: each press
// decodes its own playing as it plays, so no key's decoded sound is held. Loading runs off
// the event thread; a key pressed before its sound has loaded starts when it has.
class PianoSounds {
public:
    // Starts loading every key's sound (once).
    static void preload();
    // Drops the kept sounds, for a media folder that has changed, and preloads again.
    static void reload();
    // The sound of key 1 to 88 (null outside), loading it now if preload has not.
    static std::shared_ptr<platform::Sound> sound(int keyNumber);
    // Starts the key's sound; null when it cannot be played (missing file: silent).
    static std::shared_ptr<platform::SoundPlayback> play(int keyNumber);
};

}  // namespace plugins::piano
