/*
 * Keeps one shared sound per piano key in a process-wide table that fills on demand. Preloading
 * and playing both go through the same lookup, so whichever asks first creates the entry.
 */
#include "plugins/piano/PianoSounds.h"

#include <array>

#include "platform/host/Sound.h"
#include "platform/host/SoundPlayback.h"
#include "plugins/piano/PianoMedia.h"

namespace plugins::piano {
namespace {

std::array<std::shared_ptr<platform::Sound>, 88>& sounds() {
    static std::array<std::shared_ptr<platform::Sound>, 88> all;
    return all;
}

}  // namespace

void PianoSounds::preload() {
    for (int key = 1; key <= 88; ++key) sound(key);
}

void PianoSounds::reload() {
    // Every slot must be emptied first, because the lookup creates a sound only where the slot is
    // null.
    for (auto& kept : sounds()) kept.reset();
    preload();
}

std::shared_ptr<platform::Sound> PianoSounds::sound(int keyNumber) {
    if (keyNumber < 1 || keyNumber > 88) return nullptr;
    // Key 1 uses slot 0 and key 88 slot 87.
    auto& kept = sounds()[std::size_t(keyNumber - 1)];
    if (!kept) kept = std::make_shared<platform::Sound>(PianoMedia::musicAddress(keyNumber));
    return kept;
}

std::shared_ptr<platform::SoundPlayback> PianoSounds::play(int keyNumber) {
    const auto kept = sound(keyNumber);
    return kept ? kept->play() : nullptr;
}

}  // namespace plugins::piano
