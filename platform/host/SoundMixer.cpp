/*
 * Holds the one mixer that new channels share and makes it when first asked for, so choosing a
 * kind opens no audio output by itself. A change of kind only drops this reference: whoever still
 * holds the old mixer keeps it alive, and the next current() makes the new one.
 */
#include "platform/host/SoundMixer.h"

#include "platform/core/Log.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/DeviceSoundMixer.h"
#include "platform/host/SilentSoundMixer.h"

namespace platform {
namespace {

struct Selection {
    SoundMixer::Kind wanted = SoundMixer::Kind::Device;
    std::shared_ptr<SoundMixer> mixer;
};

Selection& selection() {
    static Selection instance;
    return instance;
}

std::shared_ptr<SoundMixer> makeSilent() {
    // The silent mixer still decodes, to know each sound's real length: that needs an output.
    std::string failure;
    if (!AudioDevice::get().openDummy(failure))
        trace("[SoundMixer] no sound decoding (" + failure + "): sounds fail to load");
    return std::make_shared<SilentSoundMixer>();
}

std::shared_ptr<SoundMixer> make(SoundMixer::Kind kind) {
    if (kind == SoundMixer::Kind::Silent) return makeSilent();
    std::string failure;
    if (AudioDevice::get().openSpeakers(failure)) return std::make_shared<DeviceSoundMixer>();
    trace("[SoundMixer] no audio device (" + failure + "): sounds play silently");
    return makeSilent();
}

}  // namespace

std::shared_ptr<SoundMixer> SoundMixer::current() {
    auto& chosen = selection();
    if (!chosen.mixer) chosen.mixer = make(chosen.wanted);
    return chosen.mixer;
}

void SoundMixer::select(Kind kind) {
    auto& chosen = selection();
    // Compares what was asked for, not what was made: after a failed device fell back to silence,
    // selecting Device again keeps the silent mixer.
    if (chosen.wanted == kind && chosen.mixer) return;
    chosen.wanted = kind;
    chosen.mixer.reset();
}

}  // namespace platform
