/*
 * Keeps the sounds in slots numbered from 0, so key 88 uses slot 87; both lookups check the range
 * before they index.
 */
#include "plugins/piano/KeyChannels.h"

#include "platform/host/SoundPlayback.h"
#include "plugins/piano/PianoSounds.h"

namespace plugins::piano {
namespace {

bool onPiano(int keyNumber) { return keyNumber >= 1 && keyNumber <= KeyChannels::kKeys; }

}  // namespace

std::shared_ptr<platform::SoundPlayback> KeyChannels::start(int keyNumber) {
    if (!onPiano(keyNumber)) return nullptr;
    auto& channel = channels_[std::size_t(keyNumber - 1)];
    if (channel) channel->stop();
    channel = PianoSounds::play(keyNumber);
    // A failed start leaves null here and in the slot, whereas a key off the piano leaves both as
    // they were.
    last_ = channel;
    return channel;
}

std::shared_ptr<platform::SoundPlayback> KeyChannels::of(int keyNumber) const {
    return onPiano(keyNumber) ? channels_[std::size_t(keyNumber - 1)] : nullptr;
}

}  // namespace plugins::piano
