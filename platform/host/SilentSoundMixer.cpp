/*
 * Hands out increasing voice ids while ignoring the clip, position and volume.
 */
#include "platform/host/SilentSoundMixer.h"

namespace platform {

SoundMixer::VoiceId SilentSoundMixer::start(const std::shared_ptr<const SoundClip>&, std::int64_t,
                                            double) {
    return next_++;
}

}  // namespace platform
